// Building one entry and inserting it into a node, with the splits that make room.
//
// An entry is written as: optional long mark FF (raw values of 256 bytes or more), the
// header (tag and key bytes), then the value part: nothing for an empty value, one length
// byte and the bytes, or two length bytes (big-endian) and the bytes after a long mark. An
// opener is followed at once by its closer, and the cursor stays on that closer so that
// the next component of a path goes inside the new directory.
#include <cstring>

#include "engine/engine_failure.h"
#include "engine/read/tree_search.h"
#include "engine/write/id_tracking.h"
#include "engine/write/insert.h"
#include "engine/write/separators.h"
#include "engine/write/split_and_allocate.h"
#include "engine/write/write_common.h"

namespace {

int32_t Room(const BlockBuffer* node) {
  return kBlockDataSize - node->used;
}

// Continues the insertion at the first own position of node n.
bool ContinueIn(Cursor* cursor, int32_t n) {
  BlockBuffer* node = WritableNode(cursor->file, n);
  if (node == nullptr) {
    return false;
  }
  cursor->block = n;
  cursor->node = node;
  cursor->start = cursor->end = node->first;
  return true;
}

// The length of the context prefix a node starting at the cursor's start would carry.
bool PrefixLengthAt(const Cursor* cursor, int32_t* length) {
  Cursor probe = *cursor;
  probe.end = probe.start;
  uint8_t prefix[256];
  if (!ContextPath(&probe, prefix, kOpenerBase)) {
    return false;
  }
  *length = prefix[0];
  return true;
}

// Entering a node that begins with a closer may move the last entry of its left sibling to
// its start (closed_directory_separator.cpp): a cursor at or after that entry follows it.
bool FollowMovedEntry(Cursor* cursor, const FoldedInto& folded, int32_t x) {
  if (folded.movedFrom != 0 && cursor->block == folded.movedFromBlock &&
      cursor->start >= folded.movedFrom) {
    cursor->start = folded.movedTo + (cursor->start - folded.movedFrom);
    cursor->end = folded.movedTo + (cursor->end - folded.movedFrom);
    cursor->block = x;
  }
  return Reread(cursor);
}

// After a split at the cursor, whether the entry goes on in the new node n; otherwise n is
// entered in the parent and the insertion stays where it was (or, when n took the last
// entry before it, goes on after that entry in n).
bool PlaceAfterSplit(Cursor* cursor, int32_t n, bool goRight) {
  if (goRight) {
    return ContinueIn(cursor, n);
  }
  FoldedInto folded;
  return InsertSeparator(cursor->file, n, &folded) && FollowMovedEntry(cursor, folded, n);
}

// Whether the entry the cursor holds has a key that begins with FF FF, not below the path
// under which a node that begins with a closer is entered after the entries of its left
// sibling that sort below it.
bool KeyAtLeastFFFF(const Cursor* cursor) {
  // The header: its length, the tag, then the key bytes (a one-byte key in the tag has a
  // header of one byte).
  return cursor->key[0] >= 3 && cursor->key[2] == 0xFF && cursor->key[3] == 0xFF;
}

// An entry just written at the very end of a node, directly in the directory that closes at
// the start of its right sibling: the sibling's separator lies inside that directory and must
// stay above every entry of this node. When the key is not below FF FF it may not, and the
// sibling is entered anew (its old entry removed first), by the rule that puts it above this
// entry. The cursor follows the entry if that moves it into the sibling.
bool KeepRightSiblingAbove(Cursor* cursor, int32_t entryEnd) {
  OpenFileRecord* file = cursor->file;
  const BlockBuffer* node = cursor->node;
  const int32_t right = node->next;
  if (cursor->block == 1 || right == 0 || entryEnd != node->used + 1 || !KeyAtLeastFFFF(cursor) ||
      !NodeBeginsWithCloser(file, right)) {
    return !IsDamaged(file) && Reread(cursor);
  }
  FoldedInto folded;
  if (!RemoveSeparator(file, right) || !InsertSeparator(file, right, &folded)) {
    return false;
  }
  return FollowMovedEntry(cursor, folded, right);
}

// Splits the cursor's node at the insertion point and leaves the cursor where the entry
// goes. With `stayLeftSize` above 0 the entry stays left when that many bytes fit there;
// with 0 it goes to the smaller half.
bool SplitForEntry(Cursor* cursor, int32_t stayLeftSize) {
  cursor->end = cursor->start;
  const int32_t n = SplitNode(cursor);
  if (n == 0) {
    return false;
  }
  BlockBuffer* right = WritableNode(cursor->file, n);
  if (right == nullptr) {
    return false;
  }
  const int32_t rightUsed = right->used;
  if (!Reread(cursor)) {
    return false;
  }
  const bool goRight =
      stayLeftSize > 0 ? stayLeftSize > Room(cursor->node) : rightUsed < cursor->node->used;
  return PlaceAfterSplit(cursor, n, goRight);
}

void WriteEntryBytes(Cursor* cursor, const EntryValue& value, int32_t valuePart) {
  uint8_t* data = cursor->node->Data();
  int32_t p = cursor->start;
  const bool raw = cursor->isLong != 0;
  const int32_t rawLength = value.rawLength;
  if (cursor->kind == kKindData && raw && rawLength >= 256) {
    data[p - 1] = kLongMark;
    ++p;
  }
  const int32_t headerLength = cursor->key[0];
  std::memcpy(data + p - 1, cursor->key + 1, static_cast<size_t>(headerLength));
  p += headerLength;
  if (cursor->kind == kKindOpener) {
    data[p - 1] = kCloser;
    cursor->end = p;
    return;
  }
  if (valuePart > 0) {
    if (!raw) {
      const int32_t n = value.bytes[0];
      std::memcpy(data + p - 1, value.bytes, static_cast<size_t>(n) + 1);
      p += n + 1;
    } else if (rawLength >= 256) {
      data[p - 1] = static_cast<uint8_t>(rawLength >> 8);
      data[p] = static_cast<uint8_t>(rawLength);
      std::memcpy(data + p + 1, value.bytes, static_cast<size_t>(rawLength));
      p += rawLength + 2;
    } else {
      data[p - 1] = static_cast<uint8_t>(rawLength);
      std::memcpy(data + p, value.bytes, static_cast<size_t>(rawLength));
      p += rawLength + 1;
    }
  }
  cursor->end = p;
}

}  // namespace

namespace {

// The value's length as the entry stores it.
int32_t StoredValueLength(const EntryValue& value, bool isLong) {
  return isLong ? value.rawLength : value.bytes[0];
}

// A data entry of a one-byte key not above 0x3F with a value keeps the key in its tag.
bool KeyInTag(const uint8_t* component, int32_t n) {
  return n > 0 && component[0] == 1 && component[1] <= 0x3F;
}

// What follows the header: the closer after an opener, else the value with its length bytes
// (two after a long-value mark for more than 255 bytes).
int32_t ValuePartLength(bool opener, int32_t n, bool isLong) {
  if (opener) {
    return 1;
  }
  if (n == 0) {
    return 0;
  }
  return (isLong && n > 255) ? n + 3 : n + 1;
}

}  // namespace

bool BuildEntry(Cursor* cursor, const ComponentReader* reader, const EntryValue& value) {
  cursor->start = cursor->end;
  const uint8_t* component = reader->component;
  const int32_t length = component[0];
  std::memcpy(cursor->key + 2, component + 1, static_cast<size_t>(length));
  cursor->key[0] = static_cast<uint8_t>(length + 1);
  const int32_t n = reader->more ? 0 : StoredValueLength(value, cursor->isLong != 0);
  if (reader->more) {
    cursor->kind = kKindOpener;
    cursor->key[1] = static_cast<uint8_t>(kOpenerBase + length);
  } else {
    cursor->kind = kKindData;
    if (n == 0) {
      cursor->key[1] = static_cast<uint8_t>(kEmptyValueBase + length);
    } else if (KeyInTag(component, n)) {
      cursor->key[0] = 1;
      cursor->key[1] = static_cast<uint8_t>(0x40 + component[1]);
    } else {
      cursor->key[1] = static_cast<uint8_t>(length);
    }
  }
  return InsertEntry(cursor, value, ValuePartLength(reader->more != 0, n, cursor->isLong != 0));
}

bool EntryFitsAt(const Cursor* cursor, const ComponentReader* reader, const EntryValue& value,
                 bool isLong, bool* fits) {
  const uint8_t* component = reader->component;
  const bool opener = reader->more != 0;
  const int32_t n = opener ? 0 : StoredValueLength(value, isLong);
  const int32_t header = KeyInTag(component, n) ? 1 : component[0] + 1;
  int32_t prefix = 0;
  if (!PrefixLengthAt(cursor, &prefix)) {
    return false;
  }
  *fits = prefix + header + ValuePartLength(opener, n, isLong) <= kBlockDataSize;
  return true;
}

bool InsertEntry(Cursor* cursor, const EntryValue& value, int32_t valuePart) {
  OpenFileRecord* file = cursor->file;
  WriteDepthGuard depth(file);
  if (!depth.ok() || !Reread(cursor)) {
    return false;
  }
  const int32_t size = cursor->key[0] + valuePart;
  if (cursor->start < 1 || cursor->start > cursor->node->used + 1) {
    MarkDamaged(file);
    return false;
  }
  // An entry at the start of a node's own entries goes to the end of its left sibling, in
  // the same directories, so the node's separator stays right.
  if (cursor->start == cursor->node->first && cursor->block != 1 && cursor->node->prev != 0) {
    if (!ContinueIn(cursor, cursor->node->prev)) {
      return false;
    }
    cursor->start = cursor->end = cursor->node->used + 1;
  }
  if (size > Room(cursor->node)) {
    // An entry that cannot fit even into a node of its own (with the prefix it would
    // carry) is refused before anything changes.
    int32_t prefix = 0;
    if (!PrefixLengthAt(cursor, &prefix)) {
      MarkDamaged(file);
      return false;
    }
    if (prefix + size > kBlockDataSize) {
      return false;
    }
  }
  // A full node whose insertion point is a closer is first cut just after that closer.
  if (size > Room(cursor->node) && cursor->start + 1 < cursor->node->used) {
    const uint8_t kind = cursor->kind;
    const int32_t start = cursor->start;
    const int32_t end = cursor->end;
    Cursor probe = *cursor;
    probe.end = start;
    if (!SkipEntry(&probe)) {
      MarkDamaged(file);
      return false;
    }
    if (probe.kind == kKindCloser && probe.block == cursor->block) {
      probe.start = probe.end;
      const int32_t n = SplitNode(&probe);
      if (n == 0 || !InsertSeparator(file, n)) {
        return false;
      }
      cursor->block = probe.block;  // a split of the root moved everything into a child
      if (!Reread(cursor)) {
        return false;
      }
    }
    cursor->kind = kind;
    cursor->start = start;
    cursor->end = end;
  }
  // Large entries stay left when they fit there; small ones go to the smaller half. An
  // entry that still does not fit after the first split splits once more by size alone.
  if (size > Room(cursor->node) && !SplitForEntry(cursor, valuePart > kBigEntryValue ? size : 0)) {
    return false;
  }
  if (size > Room(cursor->node) && !SplitForEntry(cursor, 0)) {
    return false;
  }
  BlockBuffer* node = cursor->node;
  if (size > Room(node)) {
    MarkDamaged(file);
    return false;
  }
  uint8_t* data = node->Data();
  const int32_t start = cursor->start;
  std::memmove(data + start - 1 + size, data + start - 1,
               static_cast<size_t>(node->used - start + 1));
  MoveTracking(file, cursor->block, start, cursor->block, start + size);
  WriteEntryBytes(cursor, value, valuePart);
  node->used = static_cast<int16_t>(node->used + size);
  MarkDirty(node);
  // (An entry that both begins and ends its node, in a node split off for it, needs both.)
  if (start == node->first && (!InsertSeparator(file, cursor->block) || !Reread(cursor))) {
    return false;
  }
  return KeepRightSiblingAbove(cursor, start + size);
}
