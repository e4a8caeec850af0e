/*
 * Checks the block tree and the free list of an open database without changing a block, and hands
 * a line of text to a callback for what breaks the rules. The walk starts at the root: reading one
 * level from left to right yields the separators it holds, which are then matched against the
 * sibling chain of the level below, and that chain is the next level to read. A table with one
 * role per block is shared by all steps, so the free list is followed only after the tree, and
 * blocks with no role are looked for last. The result is the number of findings, 0 when no rule
 * was found broken.
 */
#include "engine/structure_check.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/block_cache.h"
#include "engine/id_table.h"
#include "engine/node_format.h"

namespace {

using Key = std::string;  // a key's bytes
using Path = std::vector<Key>;

// Roles start as none and are set once, on the first visit. Meeting a block that already has a
// role is how a shared block or a loop is noticed.
enum : uint8_t { kRoleNone = 0, kRoleTree = 1, kRoleFree = 2 };

int CompareKey(const Key& a, const Key& b) {
  return a.compare(b) < 0 ? -1 : a == b ? 0 : 1;  // std::string compares bytes unsigned
}

// Orders paths as the tree does: component by component, and a path that is the beginning of
// another sorts first. So a directory's own path [41] comes before [41,00], the smallest path
// inside it, and both come before [42].
int ComparePath(const Path& a, const Path& b) {
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    const int c = CompareKey(a[i], b[i]);
    if (c != 0) {
      return c;
    }
  }
  return a.size() < b.size() ? -1 : a.size() == b.size() ? 0 : 1;
}

// A child block as named in an index node, with the full path of the separator: the keys of the
// directories open there, then its own key. With directory 41 open, key 05 gives [41,05].
struct Separator {
  int32_t child;
  Path path;
};

// One directory open while a level is read: its opener's bytes (as the prefix of a later
// node must repeat them) and the last key seen inside it.
struct OpenDirectory {
  std::string opener;
  Key key;
  Key last;
  bool any = false;
};

// Serves one run: the counters and the role table start empty with the object and are not reset by
// Run.
class Checker {
 public:
  Checker(OpenFileRecord* file, StructureFindingSink sink, void* context)
      : file_(file), sink_(sink), context_(context) {}

  // A root that fails the first tests ends the run at once, since the levels and the size of the
  // role table depend on its header. Later trouble only stops the walk down; the free list and the
  // sweep over all blocks still follow.
  int32_t Run(StructureCheckStats* stats) {
    BlockBuffer* root = Block(1);
    if (root == nullptr) {
      return findings_;
    }
    const int16_t rootLevel = root->level;
    // The root has no siblings, so its two link fields serve the whole file: next holds the
    // highest block in use, prev the head of the free list.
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
    // Indexed by block number, so slot 0 is there but stands for no block.
    role_.assign(static_cast<size_t>(highest_) + 1, kRoleNone);
    std::vector<int32_t> level{1};
    for (int16_t l = rootLevel; l >= 0 && findings_ < kMaxFindings; --l) {
      std::vector<Separator> children;
      if (!CheckLevel(l, level, &children)) {
        break;
      }
      if (l == 0) {
        leaves_ = static_cast<int32_t>(level.size());
        break;
      }
      indexNodes_ += static_cast<int32_t>(level.size());
      std::vector<int32_t> below;
      if (!LevelBelow(static_cast<int16_t>(l - 1), children, &below)) {
        break;
      }
      level = below;
    }
    CheckFreeList(freeHead);
    // When the walk down broke off early, blocks below that point were never marked and show up
    // here as well, so the first finding is the one to look at.
    for (int32_t b = 1; b <= highest_ && findings_ < kMaxFindings; ++b) {
      if (role_[static_cast<size_t>(b)] == kRoleNone) {
        Finding("block %d: neither in the tree nor on the free list", b);
      }
    }
    // After a walk that broke off, the counts cover only what was reached; leaves stays 0 unless
    // the leaf level was read through.
    if (stats != nullptr) {
      stats->levels = rootLevel;
      stats->leaves = leaves_;
      stats->indexNodes = indexNodes_;
      stats->freeBlocks = freeBlocks_;
      stats->highestBlock = highest_;
      stats->leafEntries = leafEntries_;
    }
    return findings_;
  }

 private:
  // Limits both the texts sent and the work done: the main loops stop once this many findings are
  // counted.
  static constexpr int32_t kMaxFindings = 200;

  // The count goes on past the limit while the sink hears no more, so the returned number can
  // exceed the number of calls made to the sink. The format must match its arguments as for
  // printf.
  void Finding(const char* format, ...) {
    ++findings_;
    if (sink_ == nullptr || findings_ > kMaxFindings) {
      return;
    }
    // Longer texts are cut to 255 characters, which can happen when a finding shows two long
    // paths.
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    sink_(context_, text);
  }

  // A null result has already been reported, so callers just stop. They take what they need from a
  // buffer before asking for another block, because the cache may use the buffer again.
  BlockBuffer* Block(int32_t n) {
    if (n < 1 || static_cast<uint32_t>(n) > file_->blockLimit) {
      Finding("block %d: outside the file", n);
      return nullptr;
    }
    BlockBuffer* b = GetBlock(file_, n);
    if (b == nullptr) {
      Finding("block %d: cannot be read", n);
    }
    return b;
  }

  // The children of the level above must be exactly the nodes of this level, in order.
  bool LevelBelow(int16_t l, const std::vector<Separator>& children, std::vector<int32_t>* out) {
    if (children.empty()) {
      Finding("level %d: no separators above it", l);
      return false;
    }
    int32_t b = children.front().child;
    for (size_t i = 0; b != 0; ++i) {
      // A chain without a repeat cannot have more nodes than the file has blocks in use, so a
      // longer one must come back to itself.
      if (i > static_cast<size_t>(highest_)) {
        Finding("level %d: the sibling chain loops", l);
        return false;
      }
      out->push_back(b);
      BlockBuffer* node = Block(b);
      if (node == nullptr) {
        return false;
      }
      b = node->next;
    }
    // Unequal counts do not end the check: the part both lists share is still compared below,
    // which often shows the place where they part.
    if (out->size() != children.size()) {
      Finding("level %d: %zu nodes in the sibling chain, %zu separators above", l, out->size(),
              children.size());
    }
    for (size_t i = 0; i < out->size() && i < children.size(); ++i) {
      if ((*out)[i] != children[i].child) {
        Finding("level %d: node %zu of the chain is block %d, its separator names block %d", l, i,
                (*out)[i], children[i].child);
        return false;
      }
    }
    if (l == 0 && out->front() != 2) {
      Finding("leaves: the leftmost leaf is block %d, not 2", out->front());
    }
    // Each separator is a lower bound of its node's content, and no smaller than the last
    // entry of the node to its left (a search for that entry must not be led past it).
    for (size_t i = 0; i < out->size() && i < children.size(); ++i) {
      Path first;
      // Equality is allowed: a node whose first own entry is data normally has exactly that
      // entry's path as its separator.
      if (FirstContentPath((*out)[i], &first) && ComparePath(children[i].path, first) > 0) {
        Finding("block %d: its separator %s is greater than its first entry %s", (*out)[i],
                ShowPath(children[i].path).c_str(), ShowPath(first).c_str());
      }
      Path last;
      if (i > 0 && LastEntryPath((*out)[i - 1], &last) && ComparePath(children[i].path, last) < 0) {
        Finding("block %d: its separator %s is below the last entry %s of block %d", (*out)[i],
                ShowPath(children[i].path).c_str(), ShowPath(last).c_str(), (*out)[i - 1]);
      }
    }
    return true;
  }

  // The path of a node's first own position, through its leading openers to the first entry
  // that is not one (a closer counts as the smallest key after its directory).
  bool FirstContentPath(int32_t b, Path* path) {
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
      // Prefix openers supply the leading components, so the path is absolute and can be compared
      // with a separator's full path.
      path->push_back(KeyOf(data, s));
    }
    for (; p <= node->used; p = s.end) {
      if (!DecodeEntry(data, node->used, p, &s)) {
        return false;
      }
      if (s.kind == kKindCloser) {
        // What follows the closer is at least the smallest key after the directory it
        // closes (its key and 00); after the top level's closer nothing follows at all.
        if (path->empty() || path->back().size() >= 63) {
          // Keys have at most 63 bytes, so a key of that length cannot be extended by 00. A
          // component of 63 bytes FF, the greatest key there is, stands in for the position after
          // the closer.
          path->push_back(std::string(63, '\xff'));
        } else {
          // A node that re-opens 41 and begins with its closer gets [4100]. That sorts after all
          // paths inside 41, so the usual separator [41,ffff] of such a node passes as a lower
          // bound.
          path->back().push_back('\0');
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
    path->push_back(std::string(1, '\0'));
    return true;
  }

  // The path of a node's last data entry or opener, with the directories open there.
  bool LastEntryPath(int32_t b, Path* path) {
    BlockBuffer* node = Block(b);
    if (node == nullptr || !NodeHeaderSound(node)) {
      return false;
    }
    const uint8_t* data = node->Data();
    EntryShape s{};
    Path open;
    bool any = false;
    for (int32_t p = 1; p <= node->used; p = s.end) {
      if (!DecodeEntry(data, node->used, p, &s)) {
        return false;
      }
      if (s.kind == kKindCloser) {
        if (!open.empty()) {
          open.pop_back();
        }
        continue;
      }
      *path = open;
      path->push_back(KeyOf(data, s));
      // Prefix openers belong to an earlier node and do not count. A node with no data entry or
      // opener of its own gives false, and the separator to its right is then not compared with
      // it.
      any = p >= node->first || any;
      if (s.kind == kKindOpener) {
        open.push_back(KeyOf(data, s));
      }
    }
    return any;
  }

  // Writes keys in hexadecimal, since they may hold any byte: directory "A" with key "x" becomes
  // [41,78].
  static std::string ShowPath(const Path& path) {
    std::string out;
    for (const Key& k : path) {
      out += out.empty() ? "[" : ",";
      for (unsigned char ch : k) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", ch);
        out += hex;
      }
    }
    return out.empty() ? "[]" : out + "]";
  }

  // Gives the key bytes without the count byte in front. One-byte keys held in the tag come out
  // like any other, so comparisons do not depend on how an entry is encoded.
  static Key KeyOf(const uint8_t* data, const EntryShape& s) {
    uint8_t key[64];
    CopyEntryKey(data, s, key);
    return Key(reinterpret_cast<const char*>(key + 1), key[0]);
  }

  // Reads a level as one continuous run of entries: the open directories and their last keys carry
  // over from node to node, so key order is checked across node borders too. False means the rest
  // cannot be interpreted and the walk down must stop; lesser findings are reported and the
  // reading goes on.
  bool CheckLevel(int16_t l, const std::vector<int32_t>& nodes, std::vector<Separator>* children) {
    std::vector<OpenDirectory> open;
    bool topClosed = false;
    Key topLast;
    bool topAny = false;
    for (size_t i = 0; i < nodes.size() && findings_ < kMaxFindings; ++i) {
      const int32_t b = nodes[i];
      // Tested before the block is read, so a child named from two places is caught whatever it
      // holds.
      if (role_[static_cast<size_t>(b)] != kRoleNone) {
        Finding("block %d: reached twice in the tree", b);
        return false;
      }
      role_[static_cast<size_t>(b)] = kRoleTree;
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
      const int32_t expectPrev = i == 0 ? 0 : nodes[i - 1];
      const int32_t expectNext = i + 1 < nodes.size() ? nodes[i + 1] : 0;
      // Block 1 is left out because the root's link fields do not name siblings.
      if (b != 1 && node->prev != expectPrev) {
        Finding("block %d: prev %d, its left sibling is %d", b, node->prev, expectPrev);
      }
      if (b != 1 && node->next != expectNext) {
        Finding("block %d: next %d, its right sibling is %d", b, node->next, expectNext);
      }
      if (topClosed) {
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
        // The last test makes the prefix end exactly at first, so the loop over the node's own
        // entries starts on an entry border.
        if (!DecodeEntry(data, node->used, p, &s) || s.kind != kKindOpener || s.end > node->first) {
          Finding("block %d: its context prefix holds something other than openers", b);
          return false;
        }
        // Positions count from 1, hence the -1. The bytes are compared as stored, tag and key:
        // directory "A" must be re-opened as C1 41.
        const std::string bytes(reinterpret_cast<const char*>(data + p - 1),
                                static_cast<size_t>(s.end - p));
        if (prefixCount >= open.size() || open[prefixCount].opener != bytes) {
          Finding("block %d: prefix opener %zu does not re-open the directory open before it", b,
                  prefixCount + 1);
        }
        ++prefixCount;
      }
      // With a different number of directories open, the entries that follow would be charged to
      // the wrong directory, so the level is given up here.
      if (prefixCount != open.size()) {
        Finding("block %d: prefix re-opens %zu directories, %zu are open", b, prefixCount,
                open.size());
        return false;
      }
      for (; p <= node->used; p = s.end) {
        if (!DecodeEntry(data, node->used, p, &s)) {
          Finding("block %d: entry at position %d runs past used %d", b, p, node->used);
          return false;
        }
        if (topClosed) {
          Finding("block %d: entries after the closer of the top level", b);
          return false;
        }
        if (s.kind == kKindCloser) {
          if (open.empty()) {
            // A closer with no directory open can only be that of the top level, which may occur
            // once, at the very end of the level.
            topClosed = true;
          } else {
            // The parent's last key is in force again. It was set to this directory's key when the
            // opener was read, so the next entry must sort after the directory.
            open.pop_back();
          }
          continue;
        }
        const Key key = KeyOf(data, s);
        // These references point into the vector of open directories. They must not be used after
        // the push_back below, which may move its elements.
        Key& last = open.empty() ? topLast : open.back().last;
        bool& any = open.empty() ? topAny : open.back().any;
        // One key names at most one entry of a directory, at the index levels too: two
        // separators under one key would leave a node that a replacement of the other drops.
        const int order = any ? CompareKey(last, key) : -1;
        if (order > 0) {
          Finding("block %d: key order broken at position %d", b, p);
        } else if (order == 0) {
          Finding("block %d: the key at position %d repeats the one before it", b, p);
        }
        last = key;
        any = true;
        if (s.kind == kKindOpener) {
          OpenDirectory d;
          d.opener.assign(reinterpret_cast<const char*>(data + p - 1),
                          static_cast<size_t>(s.end - p));
          d.key = key;
          open.push_back(d);
          continue;
        }
        if (l == 0) {
          ++leafEntries_;
          continue;
        }
        // A child number can be read only from a plain entry with a 4-byte value. Other data
        // entries are reported and left out of the children, so the level below will then also
        // show a count that does not match.
        if (s.isLong || s.tag >= kEmptyValueBase || s.valueLength != 4) {
          Finding("block %d: a data entry of an index node at %d is not a separator", b, p);
          continue;
        }
        Separator sep;
        sep.child = ReadChildNumber(data, s.valuePosition);
        for (const OpenDirectory& d : open) {
          sep.path.push_back(d.key);
        }
        sep.path.push_back(key);
        // Block 1 is the root and cannot be a child, so valid numbers start at 2.
        if (sep.child < 2 || sep.child > highest_) {
          Finding("block %d: separator at %d names block %d", b, p, sep.child);
          return false;
        }
        children->push_back(sep);
      }
      if (l == 0) {
        // Leaves count their openers too.
        for (int32_t q = node->first; q <= node->used; q = s.end) {
          if (DecodeEntry(data, node->used, q, &s) && s.kind == kKindOpener) {
            ++leafEntries_;
          }
        }
      }
    }
    if (!topClosed) {
      Finding("level %d: does not end with the closer of the top level", l);
    }
    return true;
  }

  void CheckFreeList(int32_t head) {
    int32_t b = head;
    for (int32_t steps = 0; b != 0 && findings_ < kMaxFindings; ++steps) {
      // Blocks 1 and 2, the root and the leftmost leaf, are never free.
      if (b < 3 || b > highest_) {
        Finding("free list: block %d is outside 3 .. %d", b, highest_);
        return;
      }
      // A block marked free earlier in this walk means the list has come back to itself; without
      // this test the walk would not end.
      if (role_[static_cast<size_t>(b)] == kRoleFree) {
        Finding("free list: loops at block %d", b);
        return;
      }
      if (role_[static_cast<size_t>(b)] == kRoleTree) {
        Finding("free list: block %d is in the tree", b);
        return;
      }
      role_[static_cast<size_t>(b)] = kRoleFree;
      ++freeBlocks_;
      BlockBuffer* block = Block(b);
      if (block == nullptr) {
        return;
      }
      // Free blocks are chained through prev alone, as the root's prev holds the head.
      b = block->prev;
    }
  }

  OpenFileRecord* file_;
  StructureFindingSink sink_;
  void* context_;
  int32_t findings_ = 0;
  int32_t highest_ = 0;
  int32_t leaves_ = 0;
  int32_t indexNodes_ = 0;
  int32_t freeBlocks_ = 0;
  int64_t leafEntries_ = 0;
  std::vector<uint8_t> role_;
};

}  // namespace

// An id without a database counts as one finding, so 0 is returned only after a real check. Both
// sink and stats may be null: without a sink the findings are just counted.
int32_t CheckDatabaseStructure(EngineId id, StructureFindingSink sink, void* context,
                               StructureCheckStats* stats) {
  IdEntry* entry = BoundIdEntryOf(id);
  if (entry == nullptr) {
    if (sink != nullptr) {
      sink(context, "the engine id is not bound to a database");
    }
    return 1;
  }
  return Checker(entry->file, sink, context).Run(stats);
}
