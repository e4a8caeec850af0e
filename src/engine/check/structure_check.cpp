#include "engine/structure_check.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/cache/block_cache.h"
#include "engine/database_header.h"
#include "engine/id_table.h"
#include "engine/read/node_format.h"
#include "fslayer/result_codes.h"

namespace {

// A key's bytes, at most 63 (a key tag's six bits), held in place: paths and kept keys are
// built for every node, and need no memory of their own this way.
struct Key {
  uint8_t length = 0;
  uint8_t bytes[63] = {};

  static Key Of(const uint8_t* from, size_t n) {
    Key k;
    k.length = static_cast<uint8_t>(n);
    std::memcpy(k.bytes, from, n);
    return k;
  }
  static Key Filled(size_t n, uint8_t byte) {
    Key k;
    k.length = static_cast<uint8_t>(n);
    std::memset(k.bytes, byte, n);
    return k;
  }
  size_t size() const { return length; }
  void push_back(uint8_t byte) { bytes[length++] = byte; }  // only below 63 bytes
};
using Path = std::vector<Key>;

enum : uint8_t { kRoleNone = 0, kRoleTree = 1, kRoleFree = 2 };

// A kept key against `length` bytes at b (in a block or a packed path): -1, 0 or 1, bytes
// compared unsigned and a key before its extensions.
int CompareKeyBytes(const Key& a, const uint8_t* b, int32_t length) {
  const size_t n = static_cast<size_t>(length);
  const int c = std::memcmp(a.bytes, b, a.size() < n ? a.size() : n);
  if (c != 0) {
    return c < 0 ? -1 : 1;
  }
  return a.size() < n ? -1 : a.size() == n ? 0 : 1;
}

bool SameBytes(const std::string& a, const uint8_t* b, int32_t length) {
  return a.size() == static_cast<size_t>(length) && std::memcmp(a.data(), b, a.size()) == 0;
}

// Where a decoded entry's key lies: in the block, or for a one-byte key held in the tag, in
// *oneByte.
const uint8_t* KeyBytes(const uint8_t* data, const EntryShape& s, uint8_t* oneByte) {
  if (s.keyPosition == 0) {
    *oneByte = static_cast<uint8_t>(s.tag & 0x3F);
    return oneByte;
  }
  return data + s.keyPosition - 1;
}

// A separator's path as it is kept for the level below: each key as its length byte and its
// bytes, in one string (a level keeps one per node, and a short path needs no memory of its
// own this way).
using PackedPath = std::string;

void PackKey(PackedPath* path, const Key& k) {
  path->push_back(static_cast<char>(k.length));
  path->append(reinterpret_cast<const char*>(k.bytes), k.length);
}

Path Unpack(const PackedPath& packed) {
  Path path;
  for (size_t at = 0; at < packed.size(); at += 1 + static_cast<uint8_t>(packed[at])) {
    path.push_back(Key::Of(reinterpret_cast<const uint8_t*>(packed.data()) + at + 1,
                           static_cast<uint8_t>(packed[at])));
  }
  return path;
}

// ComparePath of a packed path and a path.
int ComparePath(const PackedPath& a, const Path& b) {
  size_t at = 0;
  size_t i = 0;
  for (; at < a.size() && i < b.size(); ++i) {
    const int32_t n = static_cast<uint8_t>(a[at]);
    const int c = CompareKeyBytes(b[i], reinterpret_cast<const uint8_t*>(a.data()) + at + 1, n);
    if (c != 0) {
      return -c;
    }
    at += 1 + static_cast<size_t>(n);
  }
  const bool aLeft = at < a.size();
  const bool bLeft = i < b.size();
  return bLeft ? -1 : aLeft ? 1 : 0;
}

struct Separator {
  int32_t child;
  PackedPath path;
  int32_t holder;    // the index node it is in
  int32_t position;  // and where
};

// One directory open while a level is read: its opener's bytes (as the prefix of a later
// node must repeat them) and the last key seen inside it.
struct OpenDirectory {
  std::string opener;
  Key key;
  Key last;
  bool any = false;
};

class Checker {
 public:
  Checker(OpenFileRecord* file, StructureFindingSink sink, StructureFindingSink noteSink,
          void* context)
      : file_(file), sink_(sink), noteSink_(noteSink), context_(context) {}

  int32_t Run(StructureCheckStats* stats) {
    NoteMagicTexts(CheckVersionCheck());
    if (stats != nullptr) {  // so far; the separators' notes come with the blocks
      stats->notes = notes_;
    }
    BlockBuffer* root = Block(1);
    if (root == nullptr) {
      return findings_;
    }
    const int16_t rootLevel = root->level;
    highest_ = root->next;
    const int32_t freeHead = root->prev;
    if (rootLevel < 1 || rootLevel > 40) {
      Finding("root: level %d is not that of an index node", rootLevel);
      return findings_;
    }
    if (highest_ < 2 || static_cast<uint32_t>(highest_) > file_->blockLimit) {
      Finding("root: highest block %d does not match the file's %u blocks", highest_,
              file_->blockLimit);
      return findings_;
    }
    if (static_cast<uint32_t>(highest_) != file_->blockLimit) {
      Finding("file: %u blocks long, but the highest block in use is %d", file_->blockLimit,
              highest_);
    }
    CheckPartBlock();
    role_.assign(static_cast<size_t>(highest_) + 1, kRoleNone);
    std::vector<int32_t> level{1};
    // The separators above `level`, one per node in its order, when they pair with its nodes
    // by place (empty otherwise): CheckLevel holds each node to its separator as it reads it.
    std::vector<Separator> bounds;
    // Set when LevelBelow checked the level below as it read it (with its separators).
    bool checkedAlready = false;
    std::vector<Separator> checkedChildren;
    for (int16_t l = rootLevel; l >= 0 && findings_ < kMaxFindings; --l) {
      std::vector<Separator> children;
      if (checkedAlready) {
        children = std::move(checkedChildren);
      } else if (!CheckLevel(l, level, bounds, &children)) {
        break;
      }
      if (l == 0) {
        leaves_ = static_cast<int32_t>(level.size());
        break;
      }
      indexNodes_ += static_cast<int32_t>(level.size());
      std::vector<int32_t> below;
      bool paired = false;
      checkedChildren.clear();
      if (!LevelBelow(static_cast<int16_t>(l - 1), children, &below, &paired, &checkedAlready,
                      &checkedChildren)) {
        break;
      }
      level = below;
      bounds.clear();
      if (paired) {
        bounds = std::move(children);
      }
    }
    CheckFreeList(freeHead);
    for (int32_t b = 1; b <= highest_ && findings_ < kMaxFindings; ++b) {
      const uint8_t* role = RoleOf(b);
      if (role != nullptr && *role == kRoleNone) {
        Finding("block %d: neither in the tree nor on the free list", b);
      }
    }
    if (stats != nullptr) {
      stats->levels = rootLevel;
      stats->leaves = leaves_;
      stats->indexNodes = indexNodes_;
      stats->freeBlocks = freeBlocks_;
      stats->highestBlock = highest_;
      stats->leafEntries = leafEntries_;
      stats->notes = notes_;
    }
    return findings_;
  }

 private:
  static constexpr int32_t kMaxFindings = 200;

  // The state of a level's check from node to node: the directories open and the top
  // level's last key.
  struct LevelState {
    std::vector<OpenDirectory> open;
    bool topClosed = false;
    Key topLast;
    bool topAny = false;
  };

  void Finding(const char* format, ...) {
    if (early_) {
      earlyFailed_ = true;  // LevelBelow's early check is undone; CheckLevel reports it
      return;
    }
    ++findings_;
    if (sink_ == nullptr || findings_ > kMaxFindings) {
      return;
    }
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    sink_(context_, text);
  }

  // The block count above is rounded down; LocalVerify wants the exact length, so bytes
  // after the last whole block are damage too. (The old layout is never verified.)
  void CheckPartBlock() {
    uint32_t length = 0;
    if ((file_->flags & kFileOldLayout) != 0 || OSGetEOF(file_->handle, &length) != kNoErr) {
      return;
    }
    if (length % kBlockSize != 0) {
      Finding("file: %u bytes long, %u bytes after its last whole block", length,
              length % kBlockSize);
    }
  }

  // The role table covers blocks 0 .. highest only, while links may name any block of the
  // file (a file can be longer than its highest block says): every look-up comes here.
  uint8_t* RoleOf(int32_t b) {
    if (b < 0 || static_cast<size_t>(b) >= role_.size()) {
      return nullptr;
    }
    return &role_[static_cast<size_t>(b)];
  }

  void Note(const char* format, ...) {
    ++notes_;
    if (noteSink_ == nullptr || notes_ > kMaxFindings) {
      return;
    }
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    noteSink_(context_, text);
  }

  // The tool takes a file in only when the version check accepts it, and that check reads
  // the header's own small database, never the blocks: a file whose blocks are sound can
  // still be refused. (The open check ran when the id was bound to the file.)
  bool CheckVersionCheck() {
    FileSpec spec = *file_->spec;  // the check may rewrite the spec it is given
    uint8_t text[256];
    const OSErr err = LocalVOCheck(&spec, text);
    if (err != kNoErr) {
      const char* meaning = ResultCodeMeaning(err);
      Finding("header: the version check refuses the file: %d (%s)", err,
              meaning != nullptr ? meaning : "unknown");
    }
    return err == kNoErr;
  }

  // The open and version checks read the version entry's tag, "VORM" and the digit only. The
  // rest of the entry may differ from what the engine writes without any reader minding, so
  // a difference there is a note, not damage. (Where a check refused, the difference is in
  // what it reads, and already a finding.)
  void NoteMagicTexts(bool versionCheckAccepts) {
    const bool old = (file_->flags & kFileOldLayout) != 0;
    if (BlockBuffer* leaf = Block(2); leaf != nullptr) {
      NoteVersionEntry("block 2", leaf->Data(), old ? kOldMagic : kCurrentMagic);
    }
    uint8_t entry[kVersionEntrySize];
    int32_t count = kVersionEntrySize;
    if (!old && versionCheckAccepts &&
        OSRead(file_->handle, entry, &count, kHeaderVersionEntryOffset) == kNoErr) {
      NoteVersionEntry("header", entry, kOldMagic);
    }
  }

  static constexpr int32_t kVersionEntrySize = 16;  // tag, length 14, a zero, 13 characters

  void NoteVersionEntry(const char* where, const uint8_t* entry, const char* magic) {
    uint8_t expected[kVersionEntrySize] = {0x00, 0x0E, 0x00};
    std::memcpy(expected + 3, magic, 13);
    if (std::memcmp(entry, expected, kVersionEntrySize) != 0) {
      Note("%s: the version entry holds %s, the engine writes %s", where,
           ShowBytes(entry, kVersionEntrySize).c_str(),
           ShowBytes(expected, kVersionEntrySize).c_str());
    }
  }

  // Printable characters as they are, others as \xNN.
  static std::string ShowBytes(const uint8_t* bytes, int32_t n) {
    std::string out = "\"";
    for (int32_t i = 0; i < n; ++i) {
      if (bytes[i] >= 0x20 && bytes[i] < 0x7F && bytes[i] != '"' && bytes[i] != '\\') {
        out += static_cast<char>(bytes[i]);
      } else {
        char hex[5];
        std::snprintf(hex, sizeof hex, "\\x%02x", bytes[i]);
        out += hex;
      }
    }
    return out + "\"";
  }

  BlockBuffer* Block(int32_t n) {
    if (n < 1 || static_cast<uint32_t>(n) > file_->blockLimit) {
      Finding("block %d: outside the file", n);
      return nullptr;
    }
    if (early_) {
      // The early check only looks at what the walk has just read; anything else would be a
      // read CheckLevel makes again, so it gives the check up instead.
      BlockBuffer* cached = FindCachedBlock(file_, n);
      if (cached == nullptr) {
        earlyFailed_ = true;
      }
      return cached;
    }
    BlockBuffer* b = GetBlock(file_, n);
    if (b == nullptr) {
      Finding("block %d: cannot be read", n);
    }
    return b;
  }

  // The children of the level above must be exactly the nodes of this level, in order.
  // The nodes of level l in sibling order, after the separators above them were matched with
  // the chain; *paired when both agree, so that separators and nodes pair by place.
  //
  // The walk also checks the level as CheckLevel would, each node as soon as its right
  // sibling is known (the node is still in the cache then), so that a sound file is read once
  // per level rather than twice. That early check gives no findings and reads nothing
  // itself: at the first thing it would report, or a block it would have to read again, it
  // is undone. It is kept (*checked, with the separators it found in `checkedChildren`) only
  // when the walk and the matching found nothing and the chain pairs with the separators by
  // place, which is exactly when CheckLevel would be given the chain as it is and with those
  // separators as its bounds, and would find nothing either. Otherwise CheckLevel reads the
  // level again, and every finding comes as and in the order it always did.
  bool LevelBelow(int16_t l, const std::vector<Separator>& children, std::vector<int32_t>* out,
                  bool* paired, bool* checked, std::vector<Separator>* checkedChildren) {
    *checked = false;
    if (children.empty()) {
      Finding("level %d: no separators above it", l);
      return false;
    }
    const int32_t findingsBefore = findings_;
    earlyMarked_.clear();
    EarlyCheck early;
    early.active = findings_ < kMaxFindings;
    early.leafEntriesBefore = leafEntries_;
    auto checkNode = [&](int32_t expectNext) {
      early_ = true;
      earlyFailed_ = false;
      const bool on =
          CheckNode(l, *out, early.checked, expectNext, children, &early.level, checkedChildren);
      early_ = false;
      if (!on || earlyFailed_) {
        UndoEarlyCheck(&early, checkedChildren);
      } else {
        ++early.checked;
      }
    };
    // The chain ends at a link beyond the highest block or back into itself; CheckLevel
    // then names the node whose next it is.
    std::vector<uint8_t> chained(role_.size(), 0);
    for (int32_t b = children.front().child; b != 0 && RoleOf(b) != nullptr;) {
      if (chained[static_cast<size_t>(b)] != 0) {
        break;
      }
      chained[static_cast<size_t>(b)] = 1;
      out->push_back(b);
      BlockBuffer* node = Block(b);
      if (node == nullptr) {
        UndoEarlyCheck(&early, checkedChildren);
        return false;
      }
      b = node->next;
      if (early.active) {
        const size_t at = out->size() - 1;
        if (at >= children.size() || children[at].child != out->back()) {
          UndoEarlyCheck(&early, checkedChildren);
        } else if (at > 0) {
          checkNode(out->back());  // the node before it, whose right sibling this is
        }
      }
    }
    if (early.active && !out->empty()) {
      checkNode(0);  // the last node
    }
    if (early.active && (out->size() != children.size() || !early.level.topClosed)) {
      UndoEarlyCheck(&early, checkedChildren);
    }
    if (l == 0 && out->front() != 2) {
      Finding("leaves: the leftmost leaf is block %d, not 2", out->front());
    }
    *paired = MatchSeparators(l, children, out);
    if (early.active && (!*paired || findings_ != findingsBefore)) {
      UndoEarlyCheck(&early, checkedChildren);
    }
    *checked = early.active;
    earlyMarked_.clear();  // kept: the roles are those CheckLevel would have given
    return true;
  }

  // What the early check of LevelBelow has done to a level so far, to be undone.
  struct EarlyCheck {
    bool active = false;
    size_t checked = 0;  // nodes of the chain checked
    LevelState level;
    int64_t leafEntriesBefore = 0;
  };

  void UndoEarlyCheck(EarlyCheck* early, std::vector<Separator>* checkedChildren) {
    if (!early->active) {
      return;
    }
    early->active = false;
    for (const int32_t b : earlyMarked_) {
      role_[static_cast<size_t>(b)] = kRoleNone;
    }
    earlyMarked_.clear();
    leafEntries_ = early->leafEntriesBefore;
    checkedChildren->clear();
  }

  // Each separator lies strictly above the last entry of the node to its left (a search for
  // that entry must not be led past it, and an entry put after it must not land beyond the
  // separator), and the separator of a node that begins with a closer lies inside the
  // directory that closes there (outside it, a deletion of the directory would leave it
  // behind). A separator above its node's first content is a note: searches start too far
  // left and read on, and an insertion before the entry that ended the separator leaves it
  // so (it does not enter the node anew). Asked while CheckLevel reads the node, so that
  // both nodes are still in the cache.
  void CheckSeparatorBounds(const std::vector<int32_t>& nodes, size_t i, const Separator& sep) {
    Path& first = firstScratch_;  // kept from node to node, so that its room is reused
    first.clear();
    size_t closedContext = 0;
    bool closer = false;
    if (FirstContentPath(nodes[i], &first, &closer, &closedContext)) {
      if (closer && !InsideContext(sep.path, closedScratch_, closedContext)) {
        Finding(
            "block %d: begins with a closer, its separator %s lies outside the directory "
            "that closes there",
            nodes[i], ShowPath(Unpack(sep.path)).c_str());
      } else if (ComparePath(sep.path, first) > 0) {
        Note("block %d: its separator %s is greater than its first entry %s", nodes[i],
             ShowPath(Unpack(sep.path)).c_str(), ShowPath(first).c_str());
      }
    }
    Path& last = lastScratch_;
    if (i == 0 || !LastEntryPath(nodes[i - 1], &last)) {
      return;
    }
    const int order = ComparePath(sep.path, last);
    if (order == 0 && closer && IsIndexNode(nodes[i])) {
      // Other writers enter an index node that begins with a closer under the directory's
      // FF FF even when its left sibling ends with that very separator (the one of the
      // closer-first node below it). A search for the path matches the right one exactly and
      // goes down to its left, where the content is, and nothing can be put between the two
      // equal paths: a note, which compaction mends by entering the node under FF FF 00.
      Note("block %d: its separator %s equals the last entry of block %d", nodes[i],
           ShowPath(Unpack(sep.path)).c_str(), nodes[i - 1]);
    } else if (order <= 0) {
      Finding("block %d: its separator %s is not above the last entry %s of block %d", nodes[i],
              ShowPath(Unpack(sep.path)).c_str(), ShowPath(last).c_str(), nodes[i - 1]);
    }
  }

  // Whether a packed path begins with the first `n` keys of `context` and goes on after them
  // (with no keys: any path but the empty one, which lies before the whole top level).
  static bool InsideContext(const PackedPath& path, const Path& context, size_t n) {
    size_t at = 0;
    for (size_t k = 0; k < n; ++k) {
      if (at >= path.size()) {
        return false;
      }
      const int32_t length = static_cast<uint8_t>(path[at]);
      if (CompareKeyBytes(context[k], reinterpret_cast<const uint8_t*>(path.data()) + at + 1,
                          length) != 0) {
        return false;
      }
      at += 1 + static_cast<size_t>(length);
    }
    return at < path.size();
  }

  // Where the sibling chain of a level and the separators above it disagree, names the
  // block that is wrong: a node that no separator names, or the index node whose separator
  // names a second time, out of order, or something that is no node of the level. Nodes that
  // only separators reach join the level at their separators' places, so that CheckLevel
  // reads them and names a broken link at the node that holds it. True when both agree.
  bool MatchSeparators(int16_t l, const std::vector<Separator>& children,
                       std::vector<int32_t>* level) {
    const std::vector<int32_t> chain = *level;
    const size_t size = role_.size();
    std::vector<int32_t> chainPlace(size, -1);
    for (size_t i = 0; i < chain.size(); ++i) {
      chainPlace[static_cast<size_t>(chain[i])] = static_cast<int32_t>(i);
    }
    // CheckLevel stops at a separator outside 2 .. highest, so every child is in the tables;
    // the guards below keep that true whatever changes there.
    std::vector<int32_t> named(size, 0);
    for (const Separator& sep : children) {
      if (RoleOf(sep.child) != nullptr) {
        ++named[static_cast<size_t>(sep.child)];
      }
    }
    std::vector<uint8_t> placed(size, 0);
    std::vector<int32_t> merged;
    bool agree = true;
    size_t taken = 0;  // chain nodes before this one are placed
    auto takeChainUpTo = [&](size_t end) {
      for (; taken < end; ++taken) {
        const int32_t node = chain[taken];
        if (named[static_cast<size_t>(node)] == 0) {
          Finding("block %d: a node of level %d that no separator names", node, l);
          agree = false;
        }
        placed[static_cast<size_t>(node)] = 1;
        merged.push_back(node);
      }
    };
    std::vector<uint8_t> namedBefore(size, 0);
    for (const Separator& sep : children) {
      if (RoleOf(sep.child) == nullptr) {
        continue;
      }
      const size_t c = static_cast<size_t>(sep.child);
      const bool again = namedBefore[c] != 0;
      namedBefore[c] = 1;
      if (placed[c] != 0) {
        // Placed already: by an earlier separator, or by the chain before a node that an
        // earlier separator names.
        Finding(again ? "block %d: its separator at %d names block %d a second time"
                      : "block %d: its separator at %d names block %d out of the sibling order",
                sep.holder, sep.position, sep.child);
        agree = false;
        continue;
      }
      if (chainPlace[c] >= 0) {
        takeChainUpTo(static_cast<size_t>(chainPlace[c]) + 1);
        continue;
      }
      BlockBuffer* node = Block(sep.child);
      if (node == nullptr || node->level != l) {
        Finding("block %d: its separator at %d names block %d, not a node of level %d", sep.holder,
                sep.position, sep.child, l);
        agree = false;
        continue;
      }
      placed[c] = 1;
      merged.push_back(sep.child);
      agree = false;
    }
    takeChainUpTo(chain.size());
    *level = merged;
    return agree;
  }

  // The path of a node's first own position, through its leading openers to the first entry
  // that is not one (a closer counts as the smallest key after its directory). *closer when
  // the first own entry is a closer, with the number of keys of the directories open there
  // (those of the context prefix) in *context.
  bool IsIndexNode(int32_t b) {
    const BlockBuffer* node = Block(b);
    return node != nullptr && node->level > 0;
  }

  bool FirstContentPath(int32_t b, Path* path, bool* closer, size_t* context) {
    BlockBuffer* node = Block(b);
    if (node == nullptr || !NodeHeaderSound(node)) {
      return false;  // CheckLevel reports the header
    }
    const uint8_t* data = node->Data();
    EntryShape s{};
    int32_t p = 1;
    for (; p < node->first; p = s.end) {
      if (!DecodeEntry(data, node->used, p, &s)) {
        return false;
      }
      path->push_back(KeyOf(data, s));
    }
    *context = path->size();
    for (; p <= node->used; p = s.end) {
      if (!DecodeEntry(data, node->used, p, &s)) {
        return false;
      }
      if (s.kind == kKindCloser) {
        if (p == node->first) {
          *closer = true;
          closedScratch_ = *path;  // the directories open there, before the step past them
        }
        // What follows the closer is at least the smallest key after the directory it
        // closes (its key and 00); after the top level's closer nothing follows at all.
        if (path->empty() || path->back().size() >= 63) {
          path->push_back(Key::Filled(63, 0xff));
        } else {
          path->back().push_back(0);
        }
        return true;
      }
      path->push_back(KeyOf(data, s));
      if (s.kind == kKindData) {
        return true;
      }
    }
    // The node ends inside the directories it opened: what follows them is at least the
    // smallest key, the one separators of openers end with.
    path->push_back(Key::Filled(1, 0));
    return true;
  }

  // The path of a node's last data entry or opener, with the directories open there. The
  // openers met are kept as positions; those below the last entry's depth cannot change
  // after it (a push there would be an opener, itself a later entry), so the path is built
  // once at the end.
  bool LastEntryPath(int32_t b, Path* path) {
    BlockBuffer* node = Block(b);
    if (node == nullptr || !NodeHeaderSound(node)) {
      return false;
    }
    const uint8_t* data = node->Data();
    EntryShape s{};
    EntryShape lastShape{};
    // open[0 .. depth - 1] are the directories open; a close keeps what it leaves.
    std::vector<EntryShape>& open = openScratch_;
    size_t depth = 0;
    size_t lastDepth = 0;
    bool found = false;
    bool any = false;
    for (int32_t p = 1; p <= node->used; p = s.end) {
      if (!DecodeEntry(data, node->used, p, &s)) {
        return false;
      }
      if (s.kind == kKindCloser) {
        if (depth > 0) {
          --depth;
        }
        continue;
      }
      lastShape = s;
      lastDepth = depth;
      found = true;
      any = p >= node->first || any;
      if (s.kind == kKindOpener) {
        if (depth == open.size()) {
          open.push_back(s);
        } else {
          open[depth] = s;
        }
        ++depth;
      }
    }
    if (found) {
      path->clear();
      for (size_t d = 0; d < lastDepth; ++d) {
        path->push_back(KeyOf(data, open[d]));
      }
      path->push_back(KeyOf(data, lastShape));
    }
    return any;
  }

  static std::string ShowPath(const Path& path) {
    std::string out;
    for (const Key& k : path) {
      out += out.empty() ? "[" : ",";
      for (size_t j = 0; j < k.size(); ++j) {
        const unsigned char ch = k.bytes[j];
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", ch);
        out += hex;
      }
    }
    return out.empty() ? "[]" : out + "]";
  }

  static Key KeyOf(const uint8_t* data, const EntryShape& s) {
    uint8_t key[64];
    CopyEntryKey(data, s, key);
    return Key::Of(key + 1, key[0]);
  }

  bool CheckLevel(int16_t l, const std::vector<int32_t>& nodes,
                  const std::vector<Separator>& bounds, std::vector<Separator>* children) {
    LevelState st;
    for (size_t i = 0; i < nodes.size() && findings_ < kMaxFindings; ++i) {
      const int32_t expectNext = i + 1 < nodes.size() ? nodes[i + 1] : 0;
      if (!CheckNode(l, nodes, i, expectNext, bounds, &st, children)) {
        return false;
      }
    }
    if (!st.topClosed) {
      Finding("level %d: does not end with the closer of the top level", l);
    }
    return true;
  }

  // Node i of a level, `expectNext` its right sibling (0 for the last); false where the
  // check of the level stops.
  bool CheckNode(int16_t l, const std::vector<int32_t>& nodes, size_t i, int32_t expectNext,
                 const std::vector<Separator>& bounds, LevelState* st,
                 std::vector<Separator>* children) {
    std::vector<OpenDirectory>& open = st->open;
    const int32_t b = nodes[i];
    uint8_t* role = RoleOf(b);
    if (role == nullptr) {
      Finding("block %d: in the tree, beyond the highest block %d", b, highest_);
      return false;
    }
    if (*role != kRoleNone) {
      Finding("block %d: reached twice in the tree", b);
      return false;
    }
    *role = kRoleTree;
    if (early_) {
      earlyMarked_.push_back(b);
    }
    BlockBuffer* node = Block(b);
    if (node == nullptr) {
      return false;
    }
    if (node->level != l) {
      Finding("block %d: level %d where %d belongs", b, node->level, l);
      return false;
    }
    if (!NodeHeaderSound(node)) {
      Finding("block %d: header first %d, used %d", b, node->first, node->used);
      return false;
    }
    if (i < bounds.size()) {
      CheckSeparatorBounds(nodes, i, bounds[i]);
      node = Block(b);  // the bounds may have read the left sibling into another buffer
      if (node == nullptr) {
        return false;
      }
    }
    const int32_t expectPrev = i == 0 ? 0 : nodes[i - 1];
    if (b != 1 && node->prev != expectPrev) {
      Finding("block %d: prev %d, its left sibling is %d", b, node->prev, expectPrev);
    }
    if (b != 1 && node->next != expectNext) {
      Finding("block %d: next %d, its right sibling is %d", b, node->next, expectNext);
    }
    if (st->topClosed) {
      Finding("block %d: follows the closer of the top level", b);
    }
    if (b != 1 && node->used < node->first) {
      Finding("block %d: no own entries", b);
    }
    const uint8_t* data = node->Data();
    EntryShape s{};
    // The prefix must re-open exactly what is open at the end of the left sibling.
    size_t prefixCount = 0;
    int32_t p = 1;
    for (; p < node->first; p = s.end) {
      if (!DecodeEntry(data, node->used, p, &s) || s.kind != kKindOpener || s.end > node->first) {
        Finding("block %d: its context prefix holds something other than openers", b);
        return false;
      }
      if (prefixCount >= open.size() ||
          !SameBytes(open[prefixCount].opener, data + p - 1, s.end - p)) {
        Finding("block %d: prefix opener %zu does not re-open the directory open before it", b,
                prefixCount + 1);
      }
      ++prefixCount;
    }
    if (prefixCount != open.size()) {
      Finding("block %d: prefix re-opens %zu directories, %zu are open", b, prefixCount,
              open.size());
      return false;
    }
    int64_t openers = 0;  // of a leaf's own entries
    for (; p <= node->used; p = s.end) {
      if (!DecodeEntry(data, node->used, p, &s)) {
        Finding("block %d: entry at position %d runs past used %d", b, p, node->used);
        return false;
      }
      if (st->topClosed) {
        Finding("block %d: entries after the closer of the top level", b);
        return false;
      }
      if (s.kind == kKindCloser) {
        if (open.empty()) {
          st->topClosed = true;
        } else {
          open.pop_back();
        }
        continue;
      }
      // The key is compared where it lies in the block; only the last one is kept.
      uint8_t oneByteKey = 0;
      const uint8_t* key = KeyBytes(data, s, &oneByteKey);
      const int32_t keyLength = s.keyPosition == 0 ? 1 : s.keyLength;
      Key& last = open.empty() ? st->topLast : open.back().last;
      bool& any = open.empty() ? st->topAny : open.back().any;
      // One key names at most one entry of a directory, at the index levels too: two
      // separators under one key would leave a node that a replacement of the other drops.
      const int order = any ? CompareKeyBytes(last, key, keyLength) : -1;
      if (order > 0) {
        Finding("block %d: key order broken at position %d", b, p);
      } else if (order == 0) {
        Finding("block %d: the key at position %d repeats the one before it", b, p);
      }
      last = Key::Of(key, static_cast<size_t>(keyLength));
      any = true;
      if (s.kind == kKindOpener) {
        OpenDirectory d;
        d.opener.assign(reinterpret_cast<const char*>(data + p - 1),
                        static_cast<size_t>(s.end - p));
        d.key = last;
        open.push_back(std::move(d));
        openers += l == 0 ? 1 : 0;
        continue;
      }
      if (l == 0) {
        ++leafEntries_;
        continue;
      }
      if (s.isLong || s.tag >= kEmptyValueBase || s.valueLength != 4) {
        Finding("block %d: a data entry of an index node at %d is not a separator", b, p);
        continue;
      }
      Separator sep;
      sep.child = ReadChildNumber(data, s.valuePosition);
      for (const OpenDirectory& d : open) {
        PackKey(&sep.path, d.key);
      }
      PackKey(&sep.path, last);
      sep.holder = b;
      sep.position = p;
      if (sep.child < 2 || sep.child > highest_) {
        Finding("block %d: separator at %d names block %d", b, p, sep.child);
        return false;
      }
      children->push_back(std::move(sep));
    }
    leafEntries_ += openers;  // leaves count their openers too, once the node is read whole
    return true;
  }

  void CheckFreeList(int32_t head) {
    int32_t b = head;
    for (int32_t steps = 0; b != 0 && findings_ < kMaxFindings; ++steps) {
      uint8_t* role = RoleOf(b);
      if (b < 3 || role == nullptr) {
        Finding("free list: block %d is outside 3 .. %d", b, highest_);
        return;
      }
      if (*role == kRoleFree) {
        Finding("free list: loops at block %d", b);
        return;
      }
      if (*role == kRoleTree) {
        Finding("free list: block %d is in the tree", b);
        return;
      }
      *role = kRoleFree;
      ++freeBlocks_;
      BlockBuffer* block = Block(b);
      if (block == nullptr) {
        return;
      }
      b = block->prev;
    }
  }

  OpenFileRecord* file_;
  StructureFindingSink sink_;
  StructureFindingSink noteSink_;
  void* context_;
  int32_t findings_ = 0;
  int32_t notes_ = 0;
  int32_t highest_ = 0;
  int32_t leaves_ = 0;
  int32_t indexNodes_ = 0;
  int32_t freeBlocks_ = 0;
  int64_t leafEntries_ = 0;
  std::vector<uint8_t> role_;
  // LevelBelow's early check: while it runs, findings and reads give it up instead; the
  // blocks it gave the tree role, to be taken back when it is undone.
  bool early_ = false;
  bool earlyFailed_ = false;
  std::vector<int32_t> earlyMarked_;
  // Scratch room of CheckSeparatorBounds and LastEntryPath, reused for every node.
  Path firstScratch_;
  Path lastScratch_;
  Path closedScratch_;
  std::vector<EntryShape> openScratch_;
};

}  // namespace

int32_t CheckDatabaseStructure(EngineId id, StructureFindingSink sink, void* context,
                               StructureCheckStats* stats, StructureFindingSink noteSink) {
  IdEntry* entry = BoundIdEntryOf(id);
  if (entry == nullptr) {
    if (sink != nullptr) {
      sink(context, "the engine id is not bound to a database");
    }
    return 1;
  }
  // The check reads every block, level by level along the sibling chains, which after a
  // compaction run in block order: a read-only file is read ahead for its duration.
  OpenFileRecord* file = entry->file;
  const bool readAhead = (file->flags & (kFileReadOnly | kFileOldLayout)) == kFileReadOnly;
  if (readAhead) {
    file->flags |= kFileReadAhead;
  }
  const int32_t findings = Checker(file, sink, noteSink, context).Run(stats);
  if (readAhead) {
    file->flags &= static_cast<uint8_t>(~kFileReadAhead);
  }
  return findings;
}
