/*
 * Drives a database engine with seeded random operations, applies the same changes to an in-memory
 * ordered map and reports the first difference. RunModel builds a Runner, whose Run starts the
 * engine, creates or loads a file, loops over OneOperation with periodic checks, then closes,
 * reopens and compares once more. A mutation goes to the engine first; then watch pointers at or
 * below the changed path are dropped, and only then does the map change. Lookups and puts may go
 * through the owner id or a watch pointer, so both routes are tested against one map. The first
 * failure is kept and ends the loop.
 */
#include "engine/model_harness.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/id_table.h"
#include "engine/read/key_path.h"
#include "engine/read/node_format.h"
#include "engine/structure_check.h"
#include "engine/vorm.h"

namespace {

using Path = std::vector<std::string>;

// An empty value is legal for a data entry, so only the flag tells an empty value from a
// directory. CheckValue expects different answers from LocalGet for the two.
struct ModelEntry {
  bool directory = false;
  std::string value;
};

// Vector-of-string order is the engine's order of a whole database: a directory comes just
// before its contents, and std::string compares its bytes as unsigned characters.
using Model = std::map<Path, ModelEntry>;

// Global because the hook is a plain function with no context argument. Run resets it, so two runs
// at once in one process would mix their counts.
int64_t g_hookCalls = 0;
void CountingHook(OpenFileRecord*, int16_t) {
  ++g_hookCalls;
}

// Builds a counted key path: a total length, then each component behind its own length byte.
// {"a","bc"} becomes 05 01 61 02 62 63. The total excludes its own byte and must fit in one byte,
// which the path generators ensure by trimming.
std::string Encode(const Path& path) {
  std::string out(1, '\0');
  for (const std::string& c : path) {
    out.push_back(static_cast<char>(c.size()));
    out += c;
  }
  out[0] = static_cast<char>(out.size() - 1);
  return out;
}

// The pointer borrows the string's storage. Bytes(Encode(path)) as an argument is valid only until
// that call's full expression ends; a pointer kept longer needs a named string.
const uint8_t* Bytes(const std::string& s) {
  return reinterpret_cast<const uint8_t*>(s.data());
}

std::string Hex(const std::string& s) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char ch : s) {
    out.push_back(digits[ch >> 4]);
    out.push_back(digits[ch & 15]);
  }
  return out;
}

std::string Show(const Path& path) {
  std::string out = "[";
  for (size_t i = 0; i < path.size(); ++i) {
    out += (i ? "," : "") + Hex(path[i]);
  }
  return out + "]";
}

// A path counts as starting with itself, and the empty path is a prefix of every path. The size
// test must come first, or std::equal would read past the end of a shorter path.
bool StartsWith(const Path& path, const Path& prefix) {
  return path.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), path.begin());
}

// Removes the entry itself and everything below it. The map's order keeps a subtree contiguous, so
// the loop can stop at the first path that lacks the prefix.
void EraseSubtree(Model& model, const Path& path) {
  auto it = model.lower_bound(path);
  while (it != model.end() && StartsWith(it->first, path)) {
    it = model.erase(it);
  }
}

// The chunks LocalBigPut writes for a value under `keyPathLength` (the key path's length
// byte), with serial keys 01, 02, ...; values here stay below 63 chunks.
void ModelBigValue(Model& model, const Path& path, const std::string& bytes) {
  // Old content goes first, so chunks of a longer earlier value cannot remain beside the new ones.
  EraseSubtree(model, path);
  model[path] = ModelEntry{true, ""};
  const int keyPathLength = static_cast<int>(Encode(path).size() - 1);
  size_t position = 0;
  uint8_t serial = 0;
  while (position < bytes.size()) {
    ++serial;
    // Longer key paths leave less room per chunk. For path {"a"} keyPathLength is 2 and a chunk
    // holds 494 bytes, so 1000 bytes split into 494, 494 and 12 under keys 01, 02 and 03.
    const int chunk = 496 - 2 - (serial > 0x3F ? 1 : 0) - (keyPathLength - 2);
    const size_t take = std::min(static_cast<size_t>(chunk), bytes.size() - position);
    Path child = path;
    child.push_back(std::string(1, static_cast<char>(serial)));
    model[child] = ModelEntry{false, bytes.substr(position, take)};
    position += take;
  }
  Path size = path;
  // Key FF sorts after the serial keys and holds the total size: a zero byte, then the length with
  // its high byte first. 1000 is stored as 00 00 00 03 E8.
  size.push_back(std::string(1, '\xff'));
  std::string sizeValue(5, '\0');
  const uint32_t n = static_cast<uint32_t>(bytes.size());
  for (int i = 0; i < 4; ++i) {
    sizeValue[1 + i] = static_cast<char>(n >> (24 - 8 * i));
  }
  model[size] = ModelEntry{false, sizeValue};
}

// An engine id kept open on a directory while other operations change the file. The entry in
// watches_ owns the id, and whoever removes the entry must free the id.
struct WatchPointer {
  EngineId id = 0;
  Path directory;
};

class Runner {
 public:
  explicit Runner(const ModelRunConfig& config) : config_(config), random_(config.seed) {}

  ModelRunResult Run() {
    g_hookCalls = 0;
    SetFailureHook(CountingHook);
    if (!InitCachePart1() || !InitVORM(200) || !InitCachePart2()) {
      return Fail("engine start-up failed");
    }
    std::memset(&spec_, 0, sizeof spec_);
    char name[64];
    // The clock's low digits keep runs of the same seed in parallel apart.
    const auto tag = static_cast<unsigned>(
        std::chrono::steady_clock::now().time_since_epoch().count() % 1000000007);
    std::snprintf(name, sizeof name, "model-%u-%u.qb5", config_.seed, tag);
    // spec_.name is a counted string: the length byte first, then the characters without a
    // terminator.
    spec_.name[0] = static_cast<uint8_t>(std::strlen(name));
    std::memcpy(spec_.name + 1, name, std::strlen(name));
    std::snprintf(spec_.directory, sizeof spec_.directory, "%s", config_.directory.c_str());
    LocalGetNewId(&owner_);
    if (config_.startTree != nullptr) {
      StartFromTree(*config_.startTree);  // a failure leaves the loop below out
    } else if (LocalCreate(owner_, &spec_, &file_) != 0) {
      return Fail("LocalCreate failed");
    }
    // The version entry sits under a single empty component, which sorts before every other key.
    // The value begins with a zero byte, so the explicit length 14 is needed; without it the
    // string would be empty.
    model_[Path{std::string()}] = ModelEntry{false, std::string("\0VORM3016AUG95", 14)};
    const char* dumpStep = std::getenv("ZUZ_MODEL_DUMP_STEP");
    // Diagnosis: a full comparison after every step from this one on.
    const char* from = std::getenv("ZUZ_MODEL_CHECK_FROM");
    const int64_t checkFrom = from != nullptr ? std::atoll(from) : -1;
    // The loop also ends on a failure, after step_ has been incremented. A failure in step 41 is
    // reported as step 41, while operationsDone becomes 42.
    for (step_ = 0; step_ < config_.operations && result_.failure.empty(); ++step_) {
      if (dumpStep != nullptr && std::atoll(dumpStep) == step_) {
        std::fprintf(stderr, "==== before step %lld\n", static_cast<long long>(step_));
        DumpTree();
      }
      OneOperation();
      // checkEvery is a divisor and must not be zero, whereas structureEvery may be zero to turn
      // its check off. A step that gets the full check skips the separate structural one, because
      // CheckAll begins with it.
      if (result_.failure.empty() &&
          ((step_ + 1) % config_.checkEvery == 0 || (checkFrom >= 0 && step_ >= checkFrom))) {
        CheckAll();
      } else if (result_.failure.empty() && config_.structureEvery > 0 &&
                 (step_ + 1) % config_.structureEvery == 0) {
        CheckStructure();
      }
    }
    if (result_.failure.empty()) {
      CheckAll();
    }
    // The second comparison reads the file through a fresh open, so it also covers what survives
    // LocalClose.
    if (result_.failure.empty()) {
      Reopen();
      CheckAll();
    }
    // The ids are freed while the engine is still up; the engine and then the cache are shut down,
    // and the file is deleted last.
    for (WatchPointer& w : watches_) {
      LocalFreeId(w.id);
    }
    LocalFreeId(owner_);
    DisposeVORM();
    DisposeCache();
    SetFailureHook(nullptr);
    (void)OSDelete(&spec_);  // the run's file; absent when never made
    result_.ok = result_.failure.empty();
    result_.operationsDone = step_;
    result_.hookCalls = g_hookCalls;
    // A run whose comparisons all matched still fails if the engine called its failure hook. An
    // earlier failure message is left as it is.
    if (result_.ok && g_hookCalls != 0) {
      result_.ok = false;
      result_.failure = "the failure hook was called " + std::to_string(g_hookCalls) + " times";
    }
    return result_;
  }

 private:
  // Only the first call records anything. Callers may therefore add a broader message after a
  // detailed one without overwriting it, and code that runs on after a failure cannot hide the
  // cause.
  ModelRunResult Fail(const std::string& what) {
    if (result_.failure.empty() && std::getenv("ZUZ_MODEL_DUMP") != nullptr) {
      DumpTree();
    }
    if (result_.failure.empty()) {
      result_.failure =
          "seed " + std::to_string(config_.seed) + " step " + std::to_string(step_) + ": " + what;
      result_.failure += "\nlast operations:";
      for (const std::string& t : trace_) {
        result_.failure += "\n  " + t;
      }
    }
    return result_;
  }

  // Writes the start file with the format tree writer, opens it and takes its entries into
  // the model; the chains become the shapes changed on purpose and the focus of the paths.
  bool StartFromTree(const format_trees::ChainTree& tree) {
    format_trees::WrittenTree written;
    // Directory and name are joined without adding a separator, so config_.directory has to end in
    // one for the file to land inside it.
    const std::string file =
        config_.directory + std::string(reinterpret_cast<char*>(spec_.name + 1), spec_.name[0]);
    if (!format_trees::WriteFormatTree(tree.entries, tree.options, &written) ||
        !format_trees::SaveFormatTree(file, written)) {
      Fail("the format tree writer made no file: " + written.error);
      return false;
    }
    result_.startStats = written.stats;
    if (LocalOpen(owner_, &spec_, &file_, 0) != 0) {
      Fail("LocalOpen of the written tree failed");
      return false;
    }
    // Holds the directories open at the current item. An opener leaves its key on the path, a
    // closer takes it off, and a data item adds its key just for its own entry. Opener a, data 01,
    // closer gives the directory {a} and the value {a,01}.
    Path at;
    for (const format_trees::Item& item : tree.entries.items()) {
      switch (item.kind) {
        case format_trees::ItemKind::kData:
          at.push_back(item.key);
          model_[at] = ModelEntry{false, item.value};
          at.pop_back();
          break;
        case format_trees::ItemKind::kOpener:
          at.push_back(item.key);
          model_[at] = ModelEntry{true, ""};
          break;
        case format_trees::ItemKind::kCloser:
          at.pop_back();
          break;
        // A break changes neither the path nor the model.
        case format_trees::ItemKind::kBreak:
          break;
      }
    }
    focus_ = tree.chainPaths;
    for (const Path& k : tree.chainPaths) {
      // The same limits as in ZeroDirectoryShape: at most eight shapes, with encoded paths short
      // enough to take further components.
      if (zeroShapes_.size() < 8 && Encode(k).size() <= 100) {
        zeroShapes_.push_back(k);
      }
    }
    // Checked before any operation, so a fault in the written start tree is not blamed on a later
    // change.
    CheckStructure();
    return result_.failure.empty();
  }

  // A path in or next to a chain of directories 00: an existing entry inside it, or a new
  // key in one of its directories (the keys 00 and 01 often, which stand at the chain's
  // start), sometimes one level further out.
  Path FocusPath(bool preferExisting) {
    // focus_ must not be empty, since Below(0) would divide by zero; RandomPath tests this before
    // calling.
    Path base = focus_[Below(static_cast<uint32_t>(focus_.size()))];
    if (preferExisting) {
      // upper_bound steps past the directory itself to its first content, and up to five more
      // entries are skipped. If that leaves the subtree, the code below makes a new key instead.
      auto it = model_.upper_bound(base);
      for (uint32_t skip = Below(6); skip > 0 && it != model_.end() && StartsWith(it->first, base);
           --skip) {
        ++it;
      }
      if (it != model_.end() && StartsWith(it->first, base)) {
        return it->first;
      }
    }
    if (base.size() > 1 && Below(4) == 0) {
      base.pop_back();
    }
    const uint32_t r = Below(4);
    base.push_back(r == 0   ? std::string(1, '\0')
                   : r == 1 ? std::string(1, '\1')
                            : RandomComponent(true));
    // The limit counts the leading length byte, so the total stored in that byte is at most 119.
    // Dropping components can empty the path, hence the fallback below.
    while (Encode(base).size() > 120) {
      base.pop_back();
    }
    if (base.empty()) {
      base.push_back("a");
    }
    return base;
  }

  // The last operations, shown with a failure.
  void Trace(const std::string& what) {
    if (trace_.size() >= 12) {
      trace_.erase(trace_.begin());
    }
    trace_.push_back(std::to_string(step_) + " " + what);
  }

  // Returns 0 to n-1; n must be positive. All random choices draw from here, so adding, removing
  // or reordering a draw changes everything that follows for a given seed.
  uint32_t Below(uint32_t n) { return static_cast<uint32_t>(random_() % n); }

  // Of 100 draws about 35 give one byte from the table and 45 give two to six letters from a to c,
  // a small alphabet that makes keys collide and share prefixes. Another 16 give 8 to 20 arbitrary
  // bytes, and the rest give 40 to 62 bytes or one of the high keys.
  std::string RandomComponent(bool forDirectory) {
    const uint32_t r = Below(100);
    static const uint8_t oneByte[] = {0x00, 0x01, 0x02, 0x05, 0x3F, 0x40, 0x41, 0x7F, 0x80, 0xFF};
    if (r < 35) {
      return std::string(1, static_cast<char>(oneByte[Below(sizeof oneByte)]));
    }
    if (r >= 96 && Below(3) == 0) {
      // Keys at and above FF FF, the path a node that begins with a closer is entered under
      // inside the directory that closes there, up to the greatest key of all.
      static const char* const high[] = {"\xFF\xFF", "\xFF\xFF\x00", "\xFF\xFF\x01", "\xFF\xFF\xFF",
                                         "\xFF\xFF\xFF\x00"};
      const uint32_t which = Below(7);
      if (which < 5) {
        // The lengths are given explicitly because two of the keys contain a zero byte, where
        // construction from the bare literal would stop.
        return std::string(high[which], which == 0 ? 2 : which == 4 ? 4 : 3);
      }
      // Directory names stop at 62 bytes, the limit MakeDirectory and BigPut also apply; 63 is
      // left for data keys.
      return std::string(forDirectory || which == 5 ? 62 : 63, '\xFF');
    }
    std::string s;
    const uint32_t length = r < 80 ? 2 + Below(5) : r < 96 ? 8 + Below(13) : 40 + Below(23);
    for (uint32_t i = 0; i < length; ++i) {
      s.push_back(static_cast<char>(r < 80 ? 'a' + Below(3) : Below(256)));
    }
    if (forDirectory && s.size() > 62) {
      s.resize(62);
    }
    return s;
  }

  // A path near existing content: a random probe's neighbour in the model supplies the
  // directories, then fresh components follow.
  Path RandomPath(bool preferExisting) {
    if (!focus_.empty() && Below(100) < static_cast<uint32_t>(config_.focusPercent)) {
      return FocusPath(preferExisting);
    }
    Path probe;
    for (uint32_t i = 0, n = 1 + Below(3); i < n; ++i) {
      probe.push_back(RandomComponent(true));
    }
    Path base;
    // The first entry at or after the probe serves as neighbour, in about four of five cases. A
    // probe {b} that lands on the data entry {b,01} gives the base {b}, under which new components
    // are added.
    auto it = model_.lower_bound(probe);
    if (it != model_.end() && Below(100) < 80) {
      base = it->first;
      if (!it->second.directory) {
        base.pop_back();
      }
      // Sometimes cuts the base to a random depth, possibly to nothing, so that new entries also
      // appear higher up.
      if (!base.empty() && Below(3) == 0) {
        base.resize(Below(static_cast<uint32_t>(base.size()) + 1));
      }
      // preferExisting is only a preference: with no neighbour taken, the result may be a path the
      // model lacks. The version entry is never returned, as the operations must not touch it.
      if (preferExisting && it->first.size() > 0 &&
          !(it->first.size() == 1 && it->first[0].empty())) {
        return it->first;
      }
    }
    Path path = base;
    // At five components nothing more is added, so a deep base comes back unchanged as an existing
    // directory.
    for (uint32_t i = 0, n = 1 + Below(2); i < n && path.size() < 5; ++i) {
      path.push_back(RandomComponent(true));
    }
    while (Encode(path).size() > 120) {
      path.pop_back();
    }
    if (path.empty()) {
      path.push_back("a");
    }
    return path;
  }

  // The engine does not store below a data entry; the model keeps to paths whose
  // directories are directories or absent.
  bool ThroughData(const Path& path) {
    Path prefix;
    // Only the proper prefixes are tested. With a value at {a}, the path {a,01} is rejected, but
    // {a} itself is accepted and may be overwritten.
    for (size_t i = 0; i + 1 < path.size(); ++i) {
      prefix.push_back(path[i]);
      auto it = model_.find(prefix);
      if (it != model_.end() && !it->second.directory) {
        return true;
      }
    }
    // The version entry's path is reported too, so callers that skip on true leave that entry
    // alone.
    return path.size() == 1 && path[0].empty();
  }

  // A put creates its missing parent directories implicitly, and the model has to follow. Callers
  // have ruled out data entries among the parents, so setting the flag never turns a value into a
  // directory.
  void CreateParents(const Path& path) {
    Path prefix;
    for (size_t i = 0; i + 1 < path.size(); ++i) {
      prefix.push_back(path[i]);
      model_[prefix].directory = true;
    }
  }

  std::string RandomValue() {
    const uint32_t r = Below(100);
    // Ten percent are empty, 65 percent have 1 to 40 bytes, 17 percent 100 to 255, and 8 percent
    // 256 to 695. The last group is too long for the one-byte count and forces a raw put.
    const uint32_t length = r < 10   ? 0
                            : r < 75 ? 1 + Below(40)
                            : r < 92 ? 100 + Below(156)
                                     : 256 + Below(440);
    std::string s;
    for (uint32_t i = 0; i < length; ++i) {
      s.push_back(static_cast<char>(Below(256)));
    }
    return s;
  }

  // Frees the pointers whose directory is the path or lies below it, because that directory has
  // just been replaced or deleted. The index advances only when nothing was erased, or the element
  // that moved up would be skipped.
  void DropWatchesUnder(const Path& path) {
    for (size_t i = 0; i < watches_.size();) {
      if (StartsWith(watches_[i].directory, path)) {
        LocalFreeId(watches_[i].id);
        watches_.erase(watches_.begin() + static_cast<long>(i));
      } else {
        ++i;
      }
    }
  }

  // A put through a pointer whose directory encloses the path uses the relative path.
  EngineId IdFor(const Path& path, Path* relative) {
    *relative = path;
    if (!watches_.empty() && Below(3) == 0) {
      const WatchPointer& w = watches_[Below(static_cast<uint32_t>(watches_.size()))];
      // The path must be strictly longer, so that at least one component remains. With a pointer
      // to {a}, the path {a,b,c} is sent as {b,c}. A pointer that does not enclose the path falls
      // back to the owner with the full path.
      if (path.size() > w.directory.size() && StartsWith(path, w.directory)) {
        relative->assign(path.begin() + static_cast<long>(w.directory.size()), path.end());
        return w.id;
      }
    }
    return owner_;
  }

  void Put() {
    Path path = RandomPath(Below(3) == 0);
    if (ThroughData(path)) {
      return;
    }
    std::string value = RandomValue();
    const bool raw = value.size() > 255 || Below(2) == 0;
    PutAt(path, value, raw);
  }

  // Keys above every top-level key, each above the one before: the highest top-level key
  // with one more byte 01, 02, ...
  void AscendingRun() {
    if (model_.empty() || model_.rbegin()->first.empty()) {
      return;
    }
    // A copy, not a reference: the puts below change the model, and each key must extend the
    // original highest key.
    const std::string highest = model_.rbegin()->first[0];
    // A key already at the maximum length has no room for the extra byte.
    if (highest.size() >= kComponentMax) {
      return;
    }
    Trace("ascending run after " + Show(Path{highest}));
    // At most 200 keys are made, so the added byte runs from 01 up to C8 and never wraps around.
    for (uint32_t i = 0, n = 5 + Below(196); i < n; ++i) {
      const std::string value = RandomValue();
      PutAt(Path{highest + std::string(1, static_cast<char>(1 + i))}, value,
            value.size() > 255 || Below(2) == 0);
    }
  }

  void PutAt(const Path& path, const std::string& value, bool raw) {
    Path relative;
    const EngineId id = IdFor(path, &relative);
    const std::string key = Encode(relative);
    Trace("put " + Show(path) + " via " + std::to_string(id) + " length " +
          std::to_string(value.size()) + (raw ? " raw" : ""));
    // A raw value passes its length separately. A counted one carries it in its first byte with a
    // null length pointer, so it may not exceed 255 bytes.
    if (raw) {
      const int32_t length = static_cast<int32_t>(value.size());
      LocalPut(id, Bytes(key), value.data(), &length);
    } else {
      std::string counted(1, static_cast<char>(value.size()));
      counted += value;
      LocalPut(id, Bytes(key), counted.data(), nullptr);
    }
    // Storing a value over a directory removes all its contents, so the pointers and model entries
    // below go before the new entry is set. The id used for the put is unaffected, since its
    // directory lies strictly above the path.
    DropWatchesUnder(path);
    EraseSubtree(model_, path);
    CreateParents(path);
    model_[path] = ModelEntry{false, value};
  }

  void Delete(bool directory) {
    Path path = RandomPath(true);
    if (directory) {
      auto it = model_.lower_bound(path);
      // Moves on to the next directory at or after the random path, and does nothing if none
      // follows.
      while (it != model_.end() && !it->second.directory) {
        ++it;
      }
      if (it == model_.end()) {
        return;
      }
      path = it->first;
    }
    DeleteAt(path);
  }

  void DeleteAt(const Path& path) {
    if (path.size() == 1 && path[0].empty()) {
      return;
    }
    // LocalDelete has to answer true exactly when the model holds the entry, so this must be
    // computed before either side changes.
    const bool existed = model_.count(path) != 0 && !ThroughData(path);
    if (ThroughData(path)) {
      return;
    }
    Path relative;
    const EngineId id = IdFor(path, &relative);
    Trace("delete " + Show(path) + " via " + std::to_string(id));
    const bool deleted = LocalDelete(id, Bytes(Encode(relative)));
    if (deleted != existed) {
      // Asks again through the owner with the full path, so the message shows whether the entry is
      // still there.
      uint8_t probe[1100];
      int32_t length = 0;
      const bool there = LocalGet(owner_, Bytes(Encode(path)), probe, &length);
      Fail("LocalDelete of " + Show(path) + " answered " + std::to_string(deleted) +
           "; LocalGet now answers " + std::to_string(there) + " length " + std::to_string(length) +
           " damaged " + std::to_string(LocalIsDamaged(owner_)));
      return;
    }
    DropWatchesUnder(path);
    // Parents stay in the model even when this removes their last child.
    EraseSubtree(model_, path);
  }

  void MakeDirectory() {
    Path path = RandomPath(Below(2) == 0);
    if (ThroughData(path) || path.back().size() > 62) {
      return;
    }
    MakeDirectoryAt(path);
  }

  void MakeDirectoryAt(const Path& path) {
    EngineId pointer = 0;
    LocalGetNewId(&pointer);
    Path relative;
    const EngineId id = IdFor(path, &relative);
    Trace("mkdir " + Show(path) + " via " + std::to_string(id) + " ptr " + std::to_string(pointer));
    // An existing entry is replaced by an empty directory, and the pointer is set to it. The model
    // therefore erases the old subtree even when the path was already a directory.
    LocalPutPtr(id, Bytes(Encode(relative)), pointer);
    DropWatchesUnder(path);
    EraseSubtree(model_, path);
    CreateParents(path);
    model_[path] = ModelEntry{true, ""};
    // Registered last: DropWatchesUnder would otherwise free the new pointer, as its directory
    // equals the path.
    Watch(pointer, path);
  }

  // Takes ownership of the id. At most six pointers stay open, and the oldest is freed to make
  // room.
  void Watch(EngineId pointer, const Path& path) {
    if (watches_.size() >= 6) {
      LocalFreeId(watches_.front().id);
      watches_.erase(watches_.begin());
    }
    watches_.push_back(WatchPointer{pointer, path});
  }

  void BigPut() {
    Path path = RandomPath(false);
    if (ThroughData(path) || path.back().size() > 62) {
      return;
    }
    BigPutAt(path, RandomBytes(367 + Below(5000)));
  }

  std::string RandomBytes(uint32_t n) {
    std::string bytes;
    for (uint32_t i = 0; i < n; ++i) {
      bytes.push_back(static_cast<char>(Below(256)));
    }
    return bytes;
  }

  void BigPutAt(const Path& path, const std::string& bytes) {
    // request.keyPath points into this string, so it must outlive LocalBigPut.
    const std::string key = Encode(path);
    BigValueRequest request;
    request.kind = kBigGlobalBlock;
    request.id = owner_;
    request.keyPath = Bytes(key);
    // ModelBigValue assumes numbered chunks plus a size entry. A change to these options that
    // alters the stored layout needs the same change there.
    request.forceChunks = 1;
    request.trySingle = 1;
    request.exactSize = 1;
    request.length = static_cast<int32_t>(bytes.size());
    // The block stays owned here: it is locked just for the copy, unlocked before the request is
    // made, and freed afterwards.
    request.memory = MemAlloc(static_cast<uint32_t>(bytes.size()));
    std::memcpy(MemLock(request.memory), bytes.data(), bytes.size());
    MemUnlock(request.memory);
    Trace("bigput " + Show(path) + " length " + std::to_string(bytes.size()));
    LocalBigPut(&request);
    MemFree(request.memory);
    DropWatchesUnder(path);
    CreateParents(path);
    // ModelBigValue erases the old subtree itself, so no separate EraseSubtree is needed.
    ModelBigValue(model_, path, bytes);
  }

  // A directory K whose opener begins a leaf and whose first entry is the directory K/00:
  // such a leaf is entered inside K/00 of the level above (the further separator rule), so
  // every change that removes K/00 there must enter it again. Random paths seldom make the
  // shape; it is made here on purpose: K/00 filled with a big value or plain entries, then
  // a value put just before K in the full leaf, which splits it at K's opener. Later
  // operations on a shape made earlier delete K/00, make it anew, put a value or a big value
  // in its place, fill it again (also K/00/00), or delete K.
  void ZeroDirectoryShape() {
    // Makes a new shape when none is known, and in a quarter of the other calls. The oldest is
    // forgotten beyond eight, though its entries remain in the file.
    if (zeroShapes_.empty() || Below(4) == 0) {
      Path k = RandomPath(false);
      if (k.back().size() > 62 || Encode(k).size() > 100) {
        return;
      }
      if (zeroShapes_.size() >= 8) {
        zeroShapes_.erase(zeroShapes_.begin());
      }
      zeroShapes_.push_back(k);
      FillZeroDirectory(k);
      PutJustBefore(k);
      return;
    }
    const Path k = zeroShapes_[Below(static_cast<uint32_t>(zeroShapes_.size()))];
    Path zero = k;
    zero.push_back(std::string(1, '\0'));
    // An earlier operation may have stored a value at K or above it. If K is merely absent, the
    // operations below can create it again.
    if (ThroughData(zero)) {
      return;
    }
    switch (Below(9)) {
      case 0:
      case 1:
        DeleteAt(zero);
        break;
      case 2:
        MakeDirectoryAt(zero);
        break;
      case 3:
        PutAt(zero, RandomValue(), true);
        break;
      case 4:
        BigPutAt(zero, RandomBytes(367 + Below(2000)));
        break;
      case 5:
        FillZeroDirectory(k);
        PutJustBefore(k);
        break;
      case 6:
        FillZeroDirectory(zero);
        break;
      case 7:
        PutJustBefore(k);
        break;
      default:
        DeleteAt(k);
        break;
    }
  }

  // K/00 gets a big value, or a few plain entries large enough to fill a leaf.
  void FillZeroDirectory(const Path& k) {
    Path zero = k;
    zero.push_back(std::string(1, '\0'));
    if (ThroughData(zero)) {
      return;
    }
    if (Below(2) == 0) {
      BigPutAt(zero, RandomBytes(600 + Below(1500)));
      return;
    }
    // One to three values of 300 to 499 bytes under the keys 01, 02 and 03.
    for (uint32_t i = 0, n = 1 + Below(3); i < n; ++i) {
      Path entry = zero;
      entry.push_back(std::string(1, static_cast<char>(1 + i)));
      if (ThroughData(entry)) {
        return;  // K/00 holds a value
      }
      PutAt(entry, RandomBytes(300 + Below(200)), true);
    }
  }

  // A value of more than 210 bytes under a key that sorts just before K, in K's directory:
  // K less its last byte, or a one-byte key one below.
  void PutJustBefore(const Path& k) {
    Path before = k;
    // "bc" becomes "b", which sorts before it as its prefix, and the single byte 05 becomes 04. A
    // single 00 has no smaller key except the empty one, so nothing is put.
    std::string& last = before.back();
    if (last.size() > 1) {
      last.pop_back();
    } else if (last[0] != '\0') {
      last[0] = static_cast<char>(static_cast<uint8_t>(last[0]) - 1);
    } else {
      return;
    }
    if (!ThroughData(before)) {
      PutAt(before, RandomBytes(211 + Below(500)), true);
    }
  }

  void SetWatch() {
    Path path = RandomPath(true);
    auto it = model_.find(path);
    if (it == model_.end() || !it->second.directory) {
      return;
    }
    EngineId pointer = 0;
    LocalGetNewId(&pointer);
    if (!LocalGetPtr(owner_, Bytes(Encode(path)), pointer)) {
      Fail("LocalGetPtr of the directory " + Show(path) + " failed");
      // The id was not handed to Watch, so it has to be freed here.
      LocalFreeId(pointer);
      return;
    }
    Trace("watch " + Show(path) + " ptr " + std::to_string(pointer));
    Watch(pointer, path);
  }

  // Compaction moves nodes without adjusting engine ids: every pointer is set again.
  void ResetWatches() {
    for (WatchPointer& w : watches_) {
      if (!LocalGetPtr(owner_, Bytes(Encode(w.directory)), w.id)) {
        Fail("LocalGetPtr after a compaction failed for " + Show(w.directory));
        return;
      }
    }
  }

  void Reopen() {
    LocalClose(owner_);
    if (LocalOpen(owner_, &spec_, &file_, 0) != 0) {
      Fail("reopen failed");
      return;
    }
    // Each watched directory still exists in the model, because every removal drops the pointers
    // below it. A lookup that fails here is therefore a real mismatch.
    ResetWatches();
  }

  void Compact(bool compress) {
    if (!compress) {
      Trace("squeeze");
      // The watch pointers are kept as they are after a squeeze; only the compress branch sets
      // them again.
      LocalSqueeze(owner_);
      return;
    }
    Trace("compress");
    if (LocalCompress(owner_) != 0) {
      Fail("LocalCompress failed");
    }
    ResetWatches();
  }

  void OneOperation() {
    const uint32_t r = Below(1000);
    // While the file grows, the mix is mostly puts, with no directory deletions, compactions or
    // reopens.
    if (step_ < config_.growthOperations) {
      if (r < 850) {
        Put();
      } else if (r < 870) {
        BigPut();
      } else if (r < 900) {
        MakeDirectory();
      } else if (r < 960) {
        Delete(false);
      } else {
        CheckSomeLookups();
      }
      return;
    }
    // The extra draw happens only when the rate is positive, so a configuration with zero keeps
    // its random sequence.
    if (config_.compactionsPerMille > 0 &&
        Below(1000) < static_cast<uint32_t>(config_.compactionsPerMille)) {
      Compact(Below(2) == 0);
      return;
    }
    if (config_.ascendingRunsPerMille > 0 &&
        Below(1000) < static_cast<uint32_t>(config_.ascendingRunsPerMille)) {
      AscendingRun();
      return;
    }
    // Above maxEntries the mix shifts from growth to removal: puts fall from 45 to 25 percent,
    // single deletions rise from 25 to 45, and directory deletions from 3 to 10. Their range then
    // covers everything below 800, so MakeDirectory is not chosen until the model shrinks.
    const bool crowded = static_cast<int32_t>(model_.size()) > config_.maxEntries;
    if (r < (crowded ? 250u : 450u)) {
      Put();
    } else if (r < 700) {
      Delete(false);
    } else if (r < (crowded ? 800u : 730u)) {
      Delete(true);
    } else if (r < 790) {
      MakeDirectory();
    } else if (r < 830) {
      BigPut();
    } else if (r < 880) {
      SetWatch();
    } else if (r < 950) {
      CheckSomeLookups();
    } else if (r < 990) {
      ZeroDirectoryShape();
    } else if (r < 994) {
      Compact(false);
    } else if (r < 997) {
      Compact(true);
    } else {
      Trace("reopen");
      Reopen();
    }
  }

  bool CheckValue(EngineId id, const Path& relative, const Path& full) {
    uint8_t buffer[1100];
    // Preset to -1 so that a length left unset cannot pass for an empty value.
    int32_t length = -1;
    const bool found = LocalGet(id, Bytes(Encode(relative)), buffer, &length);
    auto it = model_.find(full);
    if (it == model_.end()) {
      // A path leading through a data entry is not judged, since the model has no answer for it.
      if (found && !ThroughData(full)) {
        Fail("LocalGet found the absent " + Show(full));
        return false;
      }
      return true;
    }
    if (!found) {
      IdEntry* e = IdEntryOf(id);
      std::string more = " quick " + std::to_string(e->quickKey[0]) + " current " +
                         std::to_string(e->currentBlock) + ":" + std::to_string(e->currentStart);
      // Retries with the id's quick key cleared, to show whether that shortcut caused the miss.
      // This alters the id's state, which does no harm because the run ends with this failure.
      e->quickKey[0] = 0;
      more += LocalGet(id, Bytes(Encode(relative)), buffer, &length) ? " (found without quick)"
                                                                     : " (missed again)";
      if (id != owner_) {
        more += LocalGet(owner_, Bytes(Encode(full)), buffer, &length)
                    ? "; the owner finds the whole path"
                    : "; the owner misses the whole path too";
      }
      Fail("LocalGet missed " + Show(full) + " through id " + std::to_string(id) + " scope " +
           std::to_string(e->scopeBlock) + ":" + std::to_string(e->scopePosition) + more);
      return false;
    }
    const ModelEntry& e = it->second;
    std::string got(reinterpret_cast<char*>(buffer), static_cast<size_t>(std::max(length, 0)));
    // A directory and an empty value both report length 0, so the first buffer byte decides: 2 for
    // a directory, 1 for an empty value. Other values are compared byte for byte.
    if (e.directory       ? (length != 0 || buffer[0] != 2)
        : e.value.empty() ? (length != 0 || buffer[0] != 1)
                          : got != e.value) {
      Fail("LocalGet of " + Show(full) + " gave " + Hex(got) + " (length " +
           std::to_string(length) + ")");
      return false;
    }
    return true;
  }

  void CheckSomeLookups() {
    for (int i = 0; i < 4 && result_.failure.empty(); ++i) {
      // Even turns favour existing entries and odd turns mostly new paths, so both hits and misses
      // are tested.
      const Path path = RandomPath(i % 2 == 0);
      Path relative;
      const EngineId id = IdFor(path, &relative);
      CheckValue(id, relative, path);
    }
  }

  // Lists the directory `id` points into (from its start) with LocalNext, then back with
  // LocalPrev, and compares both with the model's children of `directory`.
  void WalkDirectory(EngineId id, const Path& directory, int depth) {
    std::vector<std::string> expected;
    auto it = model_.upper_bound(directory);
    if (directory.empty()) {
      it = model_.begin();
    }
    while (it != model_.end() && StartsWith(it->first, directory)) {
      // The range holds the whole subtree; only paths one component longer are direct children.
      if (it->first.size() == directory.size() + 1) {
        expected.push_back(it->first.back());
      }
      ++it;
    }
    std::vector<std::string> got;
    uint8_t key[80];
    uint8_t value[1100];
    int32_t length = 0;
    if (directory.empty()) {
      // The owner stands before the version entry after this lookup of the smallest key.
      uint8_t probe[3] = {2, 1, 0};
      // Looks up the single key 00. If it exists, LocalNext goes on after it, so both it and the
      // version entry are added by hand; otherwise just the version entry is.
      if (LocalGet(id, probe, value, &length)) {
        got.push_back(std::string());
        got.push_back(std::string(1, '\0'));
      } else {
        got.push_back(std::string());
      }
    }
    while (LocalNext(id, key, value, &length)) {
      got.push_back(std::string(reinterpret_cast<char*>(key + 2), key[1]));
      // Stops a walk that never ends, while still leaving surplus keys in the list for the
      // message.
      if (got.size() > expected.size() + 2) {
        break;
      }
    }
    if (got != expected) {
      std::string g;
      for (auto& s : got)
        g += Hex(s) + " ";
      std::string e;
      for (auto& s : expected)
        e += Hex(s) + " ";
      Fail("LocalNext walk of " + Show(directory) + " gave " + g + "expected " + e);
      return;
    }
    if (!expected.empty()) {
      std::vector<std::string> back;
      while (LocalPrev(id, key, value, &length)) {
        back.push_back(std::string(reinterpret_cast<char*>(key + 2), key[1]));
        if (back.size() > expected.size()) {
          break;
        }
      }
      // After the forward walk the id rests on the last entry, so LocalPrev begins with the one
      // before it: 01 02 03 is expected back as 02 01. The emptiness test above keeps rbegin() + 1
      // valid.
      std::vector<std::string> want(expected.rbegin() + 1, expected.rend());
      // Whether a backward walk delivers the version entry at the very start is the read
      // side's business; it is left out of the comparison.
      auto dropVersion = [](std::vector<std::string>& v) {
        v.erase(std::remove(v.begin(), v.end(), std::string()), v.end());
      };
      dropVersion(back);
      dropVersion(want);
      if (back != want) {
        std::string g;
        for (auto& s : back)
          g += Hex(s) + " ";
        std::string e;
        for (auto& s : want)
          e += Hex(s) + " ";
        Fail("LocalPrev walk of " + Show(directory) + " gave " + g + "expected " + e);
        return;
      }
    }
    for (const std::string& child : expected) {
      if (!result_.failure.empty()) {
        return;
      }
      if (child.empty()) {
        continue;  // the version entry: no key path names the empty key
      }
      Path full = directory;
      full.push_back(child);
      // The walks are finished by now, so these lookups may move the id's position.
      if (!CheckValue(id, Path{child}, full)) {
        return;
      }
      // The entry is known to exist, so operator[] inserts nothing. Each subdirectory is walked
      // through its own temporary id, and the depth limit bounds the recursion.
      if (model_[full].directory && depth < 8) {
        EngineId inner = 0;
        LocalGetNewId(&inner);
        const std::string key1 = Encode(Path{child});
        if (!LocalGetPtr(id, Bytes(key1), inner)) {
          Fail("LocalGetPtr missed the directory " + Show(full));
        } else {
          WalkDirectory(inner, full, depth + 1);
        }
        LocalFreeId(inner);
      }
    }
  }

  // Diagnosis only: every node of the index levels, entry by entry.
  void DumpTree() {
    OpenFileRecord* file = LocalGetFilePtr(owner_);
    for (const WatchPointer& w : watches_) {
      IdEntry* e = IdEntryOf(w.id);
      std::fprintf(stderr, "watch %d %s scope %u:%d current %u:%d-%d\n", w.id,
                   Show(w.directory).c_str(), e->scopeBlock, e->scopePosition, e->currentBlock,
                   e->currentStart, e->currentEnd);
    }
    for (uint32_t b = 1; b <= file->blockLimit; ++b) {
      BlockBuffer* node = GetBlock(file, static_cast<int32_t>(b));
      // Blocks that cannot be fetched or carry a negative level are skipped.
      if (node == nullptr || node->level < 0) {
        continue;
      }
      std::fprintf(stderr, "block %u level %d prev %d next %d first %d used %d\n", b, node->level,
                   node->prev, node->next, node->first, node->used);
      EntryShape e{};
      // Positions start at 1 and entries vary in length, so each decoded end gives the next start.
      // An entry that cannot be decoded ends the node, as the following position is unknown.
      for (int32_t p = 1; p <= node->used; p = e.end) {
        if (!DecodeEntry(node->Data(), node->used, p, &e)) {
          std::fprintf(stderr, "  bad entry at %d\n", p);
          break;
        }
        uint8_t key[64];
        CopyEntryKey(node->Data(), e, key);
        std::string k(reinterpret_cast<char*>(key + 1), key[0]);
        if (e.kind == kKindCloser) {
          std::fprintf(stderr, "  %4d )\n", p);
        } else if (e.kind == kKindOpener) {
          std::fprintf(stderr, "  %4d (%s\n", p, Hex(k).c_str());
        } else {
          std::fprintf(stderr, "  %4d %s -> %d\n", p, Hex(k).c_str(),
                       e.valueLength == 4 ? ReadChildNumber(node->Data(), e.valuePosition) : -1);
        }
      }
    }
  }

  // The structural check alone (also key order at every level, index levels included).
  void CheckStructure() {
    // The callback captures nothing, so its state travels through the context pointer.
    struct Collected {
      std::string text;
      int32_t counted = 0;
      bool aboveFirstIsNote = false;
    } findings;
    findings.aboveFirstIsNote = config_.separatorAboveFirstEntryIsNote;
    StructureCheckStats stats;
    (void)CheckDatabaseStructure(  // the findings are collected below
        owner_,
        [](void* context, const char* text) {
          auto* all = static_cast<Collected*>(context);
          // Matches on the checker's wording, so this text must change along with that message.
          if (all->aboveFirstIsNote && std::strstr(text, "is greater than its first entry")) {
            return;
          }
          ++all->counted;
          // Limits the stored text, while the count goes on, so a badly broken tree cannot flood
          // the message.
          if (all->text.size() < 2000) {
            all->text += std::string(text) + "\n";
          }
        },
        &findings, &stats);
    if (findings.counted != 0) {
      Fail("structural check: " + findings.text);
    }
    if (LocalIsDamaged(owner_)) {
      Fail("the file was marked damaged");
    }
    result_.maxLevels = std::max(result_.maxLevels, stats.levels);
    result_.maxBlocks = std::max(result_.maxBlocks, stats.highestBlock);
  }

  void CheckAll() {
    ++result_.checks;
    // Runs first, so a damaged structure is reported as such and not as a confusing lookup or walk
    // mismatch.
    CheckStructure();
    if (!result_.failure.empty()) {
      return;
    }
    WalkDirectory(owner_, Path{}, 0);
    for (const WatchPointer& w : watches_) {
      if (!result_.failure.empty()) {
        return;
      }
      // Through a pointer kept open across the changes: every child of its directory.
      auto it = model_.upper_bound(w.directory);
      // n counts direct children only; deeper entries are passed over without using up the limit
      // of 12.
      for (int n = 0; it != model_.end() && StartsWith(it->first, w.directory) && n < 12; ++it) {
        if (it->first.size() == w.directory.size() + 1) {
          ++n;
          if (!CheckValue(w.id, Path{it->first.back()}, it->first)) {
            // CheckValue has already recorded its failure, so this call leaves that message in
            // place and just precedes the return.
            Fail("through the pointer to " + Show(w.directory));
            return;
          }
        }
      }
    }
    if (!result_.failure.empty()) {
      return;
    }
  }

  ModelRunConfig config_;
  std::mt19937 random_;
  ModelRunResult result_;
  Model model_;
  // Every directory listed here exists in the model as a directory, which ResetWatches relies on.
  std::vector<WatchPointer> watches_;
  std::vector<Path> zeroShapes_;  // directories K made to hold K/00 with their opener first
  std::vector<Path> focus_;       // the chains of directories 00 of the start tree
  std::vector<std::string> trace_;
  FileSpec spec_{};
  OpenFileRecord file_;
  // The id that opened the file; it takes full key paths from the top of the database.
  EngineId owner_ = 0;
  int64_t step_ = 0;
};

}  // namespace

ModelRunResult RunModel(const ModelRunConfig& config) {
  return Runner(config).Run();
}
