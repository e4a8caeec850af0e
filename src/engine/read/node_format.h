// Nodes and entries.
//
// A node's data area (positions 1..used) holds first the context prefix (positions
// 1..first-1): one opener for every directory open where the node begins, outermost first,
// exactly as in the node where each really begins; then its own entries. So the directories
// open at the start of a node are exactly those open at the end of its left sibling, and a
// node reads on its own from position 1. The last leaf and the root end with the closer of
// the top level.
//
// An entry is an optional long-value mark FF, a tag, and by the tag:
//   00-3F  data entry, key of `tag` bytes: key, length (1 byte; 2 big-endian after FF), value
//   40-7F  data entry with the one-byte key tag & 3F: length, value
//   80-BF  data entry with an empty value, key of tag & 3F bytes: key
//   C0     closer
//   C1-FE  opener of a directory whose key has tag & 3F bytes: key
// In index nodes every data entry is a separator: a one-byte length 04 and a child block
// number (4 bytes big-endian). 45 02 61 62 is key 05 with value "ab"; C1 41 01 78 01 01 C0
// the directory "A" holding "x" = 01.
//
// Decoders never read past the node's used bytes (at most 1010): an entry that would is
// damage, reported through MarkDamaged, and the read fails.
#pragma once

#include <cstdint>

#include "engine/cache/block_cache.h"

enum : uint8_t { kLongMark = 0xFF, kCloser = 0xC0, kEmptyValueBase = 0x80, kOpenerBase = 0xC0 };
enum : uint8_t { kKindNone = 0, kKindData = 1, kKindOpener = 2, kKindCloser = 3 };

struct Cursor {
  OpenFileRecord* file;
  BlockBuffer* node;
  int32_t block;
  int32_t start;          // position of the current entry (its long mark when it has one)
  int32_t end;            // just after the current entry: where the next read begins
  int32_t valuePosition;  // first value byte
  int32_t valueLength;    // 0 for openers, closers and empty values
  int32_t previousChild;  // index nodes: child of the last data entry before the current one
  int32_t child;          // index nodes: child of the last data entry up to the current one
  uint8_t kind;
  uint8_t isLong;
  uint8_t key[64];       // counted key of the current entry
  uint32_t siblingHops;  // right-sibling moves made; bounded by the file's block count
};

// A cursor cleared to zero, on `file`.
Cursor MakeCursor(OpenFileRecord* file);
// Places the cursor in block n at `end` (start = end). False (and nothing placed) when the
// block cannot be read or its header is not that of a node.
[[nodiscard]] bool EnterBlock(Cursor* cursor, int32_t n, int32_t end);
// Re-reads the cursor's block after a call that may have used other buffers.
[[nodiscard]] bool RefreshNode(Cursor* cursor);
// A node header a reader can walk: level >= 0, 1 <= first <= used + 1, used <= 1010.
[[nodiscard]] bool NodeHeaderSound(const BlockBuffer* node);

// Reads the entry at end and makes it the current one, with key and value. Past the node's
// used bytes it moves to the right sibling first. False on damage (no sibling, a sibling of
// another level, a walk longer than the file, an entry past used).
[[nodiscard]] bool ReadEntry(Cursor* cursor);
// As ReadEntry without copying the key or setting the value fields.
[[nodiscard]] bool SkipEntry(Cursor* cursor);
// As ReadEntry, and for any entry but a closer *order is `component` (counted) against the
// entry's key, compared where the key lies in the node. The key of a data entry that sorts
// before the component is copied only when it ends its node; otherwise *pending is set and
// the next call in the walk either overwrites the key or, failing in that node, copies it
// after all. So a walk of these calls leaves the cursor as a walk of ReadEntry does.
[[nodiscard]] bool ReadEntryComparing(Cursor* cursor, const uint8_t* component, int* order,
                                      bool* pending);

// Bounded decoder of the entry at position p of a node, shared by the readers above and the
// writers: kind, whether it has a long mark, key position and length, value position and
// length, and the position after it. False when the entry runs past `used` or is malformed
// (a long mark before a tag that cannot take one).
struct EntryShape {
  uint8_t kind;
  uint8_t isLong;
  uint8_t tag;
  int32_t keyPosition;  // 0 for one-byte keys held in the tag (40-7F)
  int32_t keyLength;
  int32_t valuePosition;
  int32_t valueLength;
  int32_t end;
};
[[nodiscard]] bool DecodeEntry(const uint8_t* data, int32_t used, int32_t p, EntryShape* shape);
// The key of a decoded entry as a counted string (64 bytes of room).
void CopyEntryKey(const uint8_t* data, const EntryShape& shape, uint8_t* key);
// Reads a 4-byte big-endian number at position p.
int32_t ReadChildNumber(const uint8_t* data, int32_t p);
