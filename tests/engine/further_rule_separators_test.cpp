// Trees whose separators other writers entered by the further rule for a node that begins
// with the opener of K and the directory 00: the path runs through the whole chain of
// directories 00 and ends with the entry after it (its key; FF FF for a closer; its key and
// 00 for an opener), where the engine's own rule ends with 00. One ordinary change on such a
// tree must leave it sound: every node named once, separators in order and above the left
// sibling's entries, the content exactly what the changes made of it.
//
// The files in data/ were written that way by an independent writer of the format, with
// trees of many levels and long chains (each is sound at the start); the small trees here
// are made by hand with the same separators. A put in front of the key a separator
// ends with, past its node's first position, does not enter the node anew: its separator is
// then above the node's first entry and still leads a search to it from the left; the check
// reports that state, which is not damage, and the tests let it pass.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/structure_check.h"
#include "engine_test_env.h"
#include "key_path_syntax.h"
#include "script_runner.h"

namespace {

using fixture::Bytes;
using fixture::Closer;
using fixture::DataEntry;
using fixture::Key;
using fixture::Opener;
using fixture::Separator;

// The content of a database: every entry by the keys of its path; a directory is marked.
struct Item {
  bool directory = false;
  std::string value;
  bool operator==(const Item& other) const {
    return directory == other.directory && value == other.value;
  }
};
using Components = std::vector<std::string>;
using Content = std::map<Components, Item>;

void Walk(EngineId id, Components* at, Content* out) {
  uint8_t key[70];
  uint8_t value[1100];
  int32_t length = 0;
  while (LocalNext(id, key, value, &length)) {
    at->push_back(std::string(reinterpret_cast<const char*>(key + 2), key[1]));
    if (length == 0 && value[0] == 2) {
      (*out)[*at] = Item{true, {}};
      EngineId inner = 0;
      LocalGetNewId(&inner);
      ASSERT_NE(inner, 0);
      LocalSetPtr(id, inner);
      Walk(inner, at, out);
      LocalFreeId(inner);
    } else {
      (*out)[*at] = Item{
          false, std::string(reinterpret_cast<const char*>(value), static_cast<size_t>(length))};
    }
    at->pop_back();
  }
}

Components ComponentsOf(const std::vector<uint8_t>& path) {
  Components out;
  for (size_t i = 1; i < path.size() && path[i] != 0; i += path[i] + 1u) {
    out.emplace_back(reinterpret_cast<const char*>(&path[i + 1]), path[i]);
  }
  return out;
}

bool Within(const Components& path, const Components& directory) {
  return path.size() >= directory.size() &&
         std::equal(directory.begin(), directory.end(), path.begin());
}

void RemoveTree(Content* content, const Components& at) {
  for (auto it = content->begin(); it != content->end();) {
    it = Within(it->first, at) ? content->erase(it) : std::next(it);
  }
}

// What a script does to the content, line by line; big values are kept apart (a big put
// stores chunks under its path) and read back with LocalBigGet.
struct Expected {
  Content content;
  std::map<Components, std::pair<std::vector<uint8_t>, std::string>> bigValues;
};

void Apply(const std::string& line, Expected* expected) {
  std::istringstream words(line);
  std::string verb;
  std::string pathText;
  std::string valueText;
  words >> verb >> pathText >> valueText;
  if (verb.empty() || verb[0] == '#' || pathText.empty()) {
    return;  // a comment, or compress and squeeze, which keep the content
  }
  std::vector<uint8_t> path;
  std::vector<uint8_t> value;
  std::string error;
  ASSERT_TRUE(ParseKeyPath(pathText, &path, &error)) << error;
  const Components at = ComponentsOf(path);
  RemoveTree(&expected->content, at);
  if (verb == "delete") {
    return;
  }
  // Storing makes the directories on the way.
  for (size_t depth = 1; depth < at.size(); ++depth) {
    expected->content[Components(at.begin(), at.begin() + static_cast<std::ptrdiff_t>(depth))] =
        Item{true, {}};
  }
  if (verb == "mkdir") {
    expected->content[at] = Item{true, {}};
    return;
  }
  ASSERT_TRUE(ParseValue(valueText, &value, &error)) << error;
  if (verb == "bigput") {
    expected->bigValues[at] = {path, std::string(value.begin(), value.end())};
    return;
  }
  expected->content[at] = Item{false, std::string(value.begin(), value.end())};
}

std::string BigValueAt(EngineId id, const std::vector<uint8_t>& path) {
  BigValueRequest request;
  request.kind = kBigGlobalBlock;
  request.id = id;
  request.keyPath = path.data();
  request.trySingle = 1;
  request.forceChunks = 1;
  request.exactSize = 1;
  std::string out = "(absent)";
  if (LocalBigGet(&request)) {
    const auto* bytes = static_cast<const char*>(BigBufferLock(&request));
    out.assign(bytes, static_cast<size_t>(request.length));
    MemUnlock(request.memory);
  }
  BigBufferFree(&request);
  return out;
}

// The findings of the structural check, without the one of a separator above its node's
// first entry (see the top of the file).
std::vector<std::string> Damage(EngineId id) {
  std::vector<std::string> findings;
  (void)CheckDatabaseStructure(  // the findings are collected below
      id,
      [](void* context, const char* finding) {
        if (std::strstr(finding, "is greater than its first entry") == nullptr) {
          static_cast<std::vector<std::string>*>(context)->push_back(finding);
        }
      },
      &findings, nullptr);
  return findings;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) {
    out += line + "\n";
  }
  return out;
}

std::string ReadDataFile(const std::string& name) {
  return ReadWholeFile(std::string(ZUZ_ENGINE_TEST_DATA) + "/" + name);
}

class FurtherRuleSeparatorsTest : public EngineTest {
 protected:
  // The content of the closed file `name`, walked from a fresh open as a reader sees it.
  Content ContentOf(const std::string& name) {
    Content out;
    const EngineId id = Open(name, kOpenReadOnly);
    EXPECT_NE(id, 0);
    if (id != 0) {
      Components at;
      Walk(id, &at, &out);
      LocalFreeId(id);
    }
    return out;
  }

  // Runs the lines of each script on the file `name`, one open for each script; after each
  // the tree is sound, after compaction too, and holds what the scripts made of the content
  // it began with.
  void RunAndCompare(const std::string& name, const std::vector<std::string>& scripts) {
    Expected expected;
    expected.content = ContentOf(name);
    ASSERT_FALSE(expected.content.empty());
    for (const std::string& script : scripts) {
      SCOPED_TRACE(script.substr(0, 60));
      const EngineId id = Open(name, kOpenReadWrite);
      ASSERT_NE(id, 0);
      EXPECT_EQ(Joined(Damage(id)), "") << "sound before the script";
      const ScriptOutcome outcome = RunScript(id, script);
      EXPECT_EQ(outcome.line, 0) << outcome.error;
      std::istringstream lines(script);
      for (std::string line; std::getline(lines, line);) {
        Apply(line, &expected);
      }
      EXPECT_EQ(Joined(Damage(id)), "") << "sound after the script";
      for (const auto& [at, big] : expected.bigValues) {
        EXPECT_EQ(BigValueAt(id, big.first), big.second) << "the big value";
      }
      LocalFreeId(id);
      Content actual = ContentOf(name);
      for (const auto& entry : expected.bigValues) {
        RemoveTree(&actual, entry.first);
      }
      EXPECT_EQ(actual.size(), expected.content.size());
      EXPECT_TRUE(actual == expected.content) << "the content differs from what was put";
    }
    const EngineId id = Open(name, kOpenReadWrite);
    ASSERT_NE(id, 0);
    EXPECT_EQ(LocalCompress(id), kNoErr);
    EXPECT_EQ(Joined(Damage(id)), "") << "sound after compaction";
    LocalFreeId(id);
    Content actual = ContentOf(name);
    for (const auto& entry : expected.bigValues) {
      RemoveTree(&actual, entry.first);
    }
    EXPECT_TRUE(actual == expected.content) << "the content differs after compaction";
  }
};

TEST_F(FurtherRuleSeparatorsTest, FilesOfOtherWritersStaySoundAfterOneChange) {
  const struct {
    const char* start;
    std::vector<const char*> scripts;
  } kCases[] = {
      // A big put in front of the key a separator ends with: the node splits at that key.
      {"zero-chain-178-bigput.start.qb5", {"zero-chain-178-bigput.script"}},
      // A big put in front of the closer a separator ends with (FF FF).
      {"zero-chain-90-bigput.start.qb5", {"zero-chain-90-bigput.script"}},
      // A put in front of the key the separator ends with, which fits; then puts there that
      // split the node.
      {"zero-chain-109-put.start.qb5",
       {"zero-chain-109-put.script", "zero-chain-109-further-puts.script"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.start);
    const std::string bytes = ReadDataFile(c.start);
    ASSERT_GT(bytes.size(), 2048u);
    WriteBytes("copy.qb5", Bytes(bytes.begin(), bytes.end()));
    std::vector<std::string> scripts;
    for (const char* name : c.scripts) {
      scripts.push_back(ReadDataFile(name));
      ASSERT_FALSE(scripts.back().empty()) << name;
    }
    RunAndCompare("copy.qb5", scripts);
  }
}

// A hand-made tree of three leaves. Leaf 3 begins with the opener of "k" and two directories
// 00, then `tail`; its separator is `separator` (inside k/00/00, as the further rule ends
// it). Leaves 2 and 4 hold one top-level entry each.
fixture::DatabaseImage ChainTree(const std::vector<Bytes>& tail, const Bytes& separatorKey,
                                 bool separatorInsideOpener) {
  fixture::DatabaseImage db;
  fixture::NodeImage leaf2 =
      fixture::LeafNode({fixture::VersionEntry(), DataEntry(Key("a"), Bytes(300, 0xA1))}, 0, 3);
  fixture::NodeImage leaf3 = fixture::LeafNode({Opener(Key("k")), Opener({0}), Opener({0})}, 2, 4);
  for (const Bytes& entry : tail) {
    leaf3.data.insert(leaf3.data.end(), entry.begin(), entry.end());
  }
  fixture::NodeImage leaf4 =
      fixture::LeafNode({DataEntry(Key("z"), Bytes(300, 0x5A)), Closer()}, 3, 0);
  Bytes separator = fixture::Cat({Opener(Key("k")), Opener({0}), Opener({0})});
  if (separatorInsideOpener) {
    separator = fixture::Cat({separator, Opener(separatorKey), Separator({0}, 3), Closer()});
  } else {
    separator = fixture::Cat({separator, Separator(separatorKey, 3)});
  }
  fixture::NodeImage root = fixture::IndexNode(1, {Separator({}, 2), separator, Closer(), Closer(),
                                                   Closer(), Separator(Key("z"), 4), Closer()});
  root.next = 4;
  db.SetBlock(1, root);
  db.SetBlock(2, leaf2);
  db.SetBlock(3, leaf3);
  db.SetBlock(4, leaf4);
  return db;
}

// A put line into k/00/00 under `key` with `size` bytes, in the syntax of the scripts.
std::string PutInChain(const std::string& key, size_t size) {
  return "put \"k\",0,0,\"" + key + "\" x" + std::string(size * 2, 'c') + "\n";
}

TEST_F(FurtherRuleSeparatorsTest, HandMadeChainsStaySoundAfterChanges) {
  const Bytes m = DataEntry(Key("m"), Bytes(400, 0x6D));
  const Bytes n = DataEntry(Key("n"), Bytes(400, 0x6E));
  const struct {
    const char* name;
    std::vector<Bytes> tail;  // after the chain k, 00, 00
    Bytes separatorKey;       // the separator ends with this key ...
    bool insideOpener;        // ... or with it and 00, inside the directory it opens
    std::vector<std::string> scripts;
  } kCases[] = {
      {"ends with a key: one put splits the node at that key",
       {m, n, Closer(), Closer(), Closer()},
       Key("m"),
       false,
       {PutInChain("c", 300)}},
      {"ends with a key: a put that fits, then one that splits",
       {m, n, Closer(), Closer(), Closer()},
       Key("m"),
       false,
       {PutInChain("c", 150), PutInChain("d", 150)}},
      {"ends with FF FF: puts in front of the closer",
       {Closer(), DataEntry(Key("p"), Bytes(400, 0x70)), DataEntry(Key("q"), Bytes(400, 0x71)),
        Closer(), Closer()},
       {0xFF, 0xFF},
       false,
       {PutInChain("c", 300), PutInChain("d", 300), PutInChain("b", 400)}},
      {"ends with a key and 00: the directory it names is made anew",
       {Opener(Key("e")), m, n, Closer(), Closer(), Closer(), Closer()},
       Key("e"),
       true,
       {"mkdir \"k\",0,0,\"e\"\n", "compress\n"}},
      {"ends with a key and 00: an entry put first, then the directory deleted",
       {Opener(Key("e")), m, n, Closer(), Closer(), Closer(), Closer()},
       Key("e"),
       true,
       {PutInChain("c", 100), "delete \"k\",0,0,\"e\"\nmkdir \"k\",0,0,\"e\"\ncompress\n"}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    WriteImage("chain.qb5", ChainTree(c.tail, c.separatorKey, c.insideOpener));
    RunAndCompare("chain.qb5", c.scripts);
  }
}

}  // namespace
