// A fixture for tests of the separators in the index levels: puts, big puts and reads
// through one id, the structural check's findings as text, and the entries of every index
// level read from the bytes, apart from the check.
#pragma once

#include <string>
#include <vector>

#include "engine/cache/block_cache.h"
#include "engine/id_table.h"
#include "engine/read/node_format.h"
#include "engine/structure_check.h"
#include "engine_test_env.h"

using fixture::Bytes;

class SeparatorTest : public EngineTest {
 protected:
  static BlockBuffer* Node(EngineId id, int32_t n) { return GetBlock(LocalGetFilePtr(id), n); }
  static void BigPut(EngineId id, const Bytes& path, const Bytes& value) {
    BigPutInChunks(id, path.data(), value.data(), value.size());
  }
  // The leaf that holds the entry under `path` (0 when there is none).
  static int32_t LeafOf(EngineId id, const Bytes& path) {
    Bytes value;
    return Get(id, path, &value) ? static_cast<int32_t>(IdEntryOf(id)->currentBlock) : 0;
  }

  // An entry of an index level: its path (the keys of the directories around it, then its
  // own) and, for a separator, its child (0 for a directory).
  struct Separator {
    std::vector<Bytes> path;
    int32_t child;
  };
  // The own entries of every index level but closers, level by level from the root down,
  // each level in its order along the sibling chain. Read here from the bytes, apart from
  // the check.
  static std::vector<std::vector<Separator>> IndexLevels(EngineId id) {
    std::vector<std::vector<Separator>> levels;
    int32_t leftmost = 1;
    while (Node(id, leftmost)->level > 0) {
      std::vector<Separator>& level = levels.emplace_back();
      for (int32_t b = leftmost; b != 0; b = b == 1 ? 0 : Node(id, b)->next) {
        BlockBuffer* node = Node(id, b);
        std::vector<Bytes> open;
        EntryShape e{};
        for (int32_t p = 1; p <= node->used; p = e.end) {
          if (!DecodeEntry(node->Data(), node->used, p, &e)) {
            ADD_FAILURE() << "block " << b << " cannot be read at " << p;
            return levels;
          }
          uint8_t key[64];
          CopyEntryKey(node->Data(), e, key);
          if (e.kind == kKindOpener) {
            if (p >= node->first) {
              Separator d{open, 0};
              d.path.emplace_back(key + 1, key + 1 + key[0]);
              level.push_back(d);
            }
            open.emplace_back(key + 1, key + 1 + key[0]);
          } else if (e.kind == kKindCloser) {
            if (!open.empty()) {
              open.pop_back();
            }
          } else if (p >= node->first) {
            Separator s{open, ReadChildNumber(node->Data(), e.valuePosition)};
            s.path.emplace_back(key + 1, key + 1 + key[0]);
            level.push_back(s);
          }
        }
      }
      leftmost = level.front().child;  // the empty key, the level's first separator
    }
    return levels;
  }
  // Whether some index level holds two entries under one path (or out of order).
  static bool SomeLevelRepeatsAPath(EngineId id) {
    for (const std::vector<Separator>& level : IndexLevels(id)) {
      for (size_t i = 1; i < level.size(); ++i) {
        if (!(level[i - 1].path < level[i].path)) {
          return true;
        }
      }
    }
    return false;
  }
  // The paths naming block b in the level above it.
  static std::vector<std::vector<Bytes>> PathsNaming(EngineId id, int32_t b) {
    std::vector<std::vector<Bytes>> paths;
    for (const std::vector<Separator>& level : IndexLevels(id)) {
      for (const Separator& s : level) {
        if (s.child == b) {
          paths.push_back(s.path);
        }
      }
    }
    return paths;
  }
};
