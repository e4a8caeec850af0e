// Bounded decoding of entries and the cursor's forward reads across right siblings.
#include "engine/read/node_format.h"

#include <cstring>

#include "engine/big_endian.h"
#include "engine/engine_failure.h"

namespace {

// How far a cursor may walk right: a level has no more nodes than the file has blocks, and
// a search visits each level once, so twice the block count is never reached on a sound tree.
bool HopAllowed(Cursor* c) {
  return ++c->siblingHops <= 2 * c->file->blockLimit + 2;
}

// Moves to the right sibling of the same level; a node without one, a sibling of another
// level or an endless chain is damage.
bool MoveRight(Cursor* c) {
  const int16_t level = c->node->level;
  const int32_t next = c->node->next;
  if (!HopAllowed(c)) {
    MarkDamaged(c->file);
    return false;
  }
  BlockBuffer* b = GetBlock(c->file, next);  // next 0 tells the hook 10207
  if (b == nullptr) {
    return false;
  }
  // A right sibling links back: without that check two nodes naming each other would make
  // a walk of consecutive calls endless even though each call is bounded.
  if (!NodeHeaderSound(b) || b->level != level || b->prev != c->block) {
    MarkDamaged(c->file);
    return false;
  }
  c->block = next;
  c->node = b;
  c->end = b->first;
  return true;
}

// How a read treats the entry's key: copied into the cursor, left alone (SkipEntry), or
// compared with a sought component where it lies in the node and copied only when the walk
// may stop there.
enum class KeyUse { kCopy, kSkip, kCompare };

// Unsigned byte order of `component` (counted) against the key of a decoded entry, as
// CompareKeys would give it for the copied key.
int CompareWithEntryKey(const uint8_t* component, const uint8_t* data, const EntryShape& s) {
  uint8_t oneByte;
  const uint8_t* key;
  if (s.keyPosition == 0) {
    oneByte = static_cast<uint8_t>(s.tag & 0x3F);
    key = &oneByte;
  } else {
    key = data + s.keyPosition - 1;
  }
  const int length = s.keyLength;
  const int n = component[0] < length ? component[0] : length;
  for (int i = 0; i < n; ++i) {
    if (component[1 + i] != key[i]) {
      return int{component[1 + i]} - int{key[i]};
    }
  }
  return int{component[0]} - length;
}

// The compare read leaves the key of a passed data entry uncopied when the next read stays in
// the same node (it overwrites the key) and sets `pending`; a next read that fails there
// copies it after all, so the cursor ends exactly as a copying read leaves it.
bool ReadOrSkip(Cursor* c, KeyUse use, const uint8_t* component, int* order, bool* pending) {
  while (c->end > c->node->used) {
    if (!MoveRight(c)) {
      return false;
    }
  }
  EntryShape s;
  const uint8_t* data = c->node->Data();
  if (!DecodeEntry(data, c->node->used, c->end, &s)) {
    if (pending != nullptr && *pending && DecodeEntry(data, c->node->used, c->start, &s)) {
      CopyEntryKey(data, s, c->key);  // the entry before, in this node: see above
      *pending = false;
    }
    MarkDamaged(c->file);
    return false;
  }
  const bool index = c->node->level > 0;
  const bool copyKey = use != KeyUse::kSkip;
  if (!copyKey) {
    c->previousChild = c->child;
  }
  c->start = c->end;
  c->kind = s.kind;
  c->isLong = s.isLong;
  bool keyCopied = true;
  if (copyKey) {
    if (s.kind == kKindCloser) {
      c->key[0] = 0;
    } else if (use == KeyUse::kCompare) {
      *order = CompareWithEntryKey(component, data, s);
      keyCopied = *order <= 0 || s.kind != kKindData || s.end > c->node->used;
      if (keyCopied) {
        CopyEntryKey(data, s, c->key);
      }
    } else {
      CopyEntryKey(data, s, c->key);
    }
    c->valuePosition = s.valuePosition;
    c->valueLength = s.valueLength;
  }
  if (pending != nullptr) {
    *pending = false;
  }
  if (s.kind == kKindData && index && s.tag < kEmptyValueBase) {
    // Separators are the only data entries of index nodes; a separator's value is its child.
    if (s.isLong || s.valueLength != 4) {
      if (!keyCopied) {
        CopyEntryKey(data, s, c->key);
      }
      MarkDamaged(c->file);
      return false;
    }
    if (copyKey) {
      c->previousChild = c->child;
    }
    c->child = ReadChildNumber(data, s.valuePosition);
  } else if (copyKey && s.kind != kKindData) {
    c->previousChild = c->child;
  }
  if (pending != nullptr) {
    *pending = !keyCopied;
  }
  c->end = s.end;
  return true;
}

}  // namespace

Cursor MakeCursor(OpenFileRecord* file) {
  Cursor c;
  std::memset(&c, 0, sizeof c);
  c.file = file;
  return c;
}

bool NodeHeaderSound(const BlockBuffer* node) {
  return node->level >= 0 && node->used >= 0 && node->used <= kBlockDataSize && node->first >= 1 &&
         node->first <= node->used + 1;
}

bool EnterBlock(Cursor* cursor, int32_t n, int32_t end) {
  BlockBuffer* b = GetBlock(cursor->file, n);
  if (b == nullptr) {
    return false;
  }
  if (!NodeHeaderSound(b)) {
    MarkDamaged(cursor->file);
    return false;
  }
  cursor->block = n;
  cursor->node = b;
  cursor->start = cursor->end = end;
  return true;
}

bool RefreshNode(Cursor* cursor) {
  BlockBuffer* b = GetBlock(cursor->file, cursor->block);
  if (b == nullptr) {
    return false;
  }
  cursor->node = b;
  return true;
}

bool ReadEntry(Cursor* cursor) {
  return ReadOrSkip(cursor, KeyUse::kCopy, nullptr, nullptr, nullptr);
}
bool SkipEntry(Cursor* cursor) {
  return ReadOrSkip(cursor, KeyUse::kSkip, nullptr, nullptr, nullptr);
}
bool ReadEntryComparing(Cursor* cursor, const uint8_t* component, int* order, bool* pending) {
  return ReadOrSkip(cursor, KeyUse::kCompare, component, order, pending);
}

bool DecodeEntry(const uint8_t* data, int32_t used, int32_t p, EntryShape* s) {
  if (p < 1 || p > used) {
    return false;
  }
  std::memset(s, 0, sizeof *s);
  int32_t q = p;
  uint8_t tag = data[q - 1];
  if (tag == kLongMark) {
    if (++q > used) {
      return false;
    }
    tag = data[q - 1];
    if (tag >= kEmptyValueBase) {
      return false;  // the mark only precedes entries with a length
    }
    s->isLong = 1;
  }
  s->tag = tag;
  if (tag == kCloser) {
    s->kind = kKindCloser;
    s->end = q + 1;
    return true;
  }
  if (tag >= kEmptyValueBase) {
    s->kind = tag > kCloser ? kKindOpener : kKindData;
    s->keyPosition = q + 1;
    s->keyLength = tag & 0x3F;
    s->end = s->keyPosition + s->keyLength;
    s->valuePosition = s->end;
    return s->end - 1 <= used;
  }
  s->kind = kKindData;
  int32_t lengthPosition = q + 1;
  if (tag <= 0x3F) {
    s->keyPosition = q + 1;
    s->keyLength = tag;
    lengthPosition = s->keyPosition + tag;
  } else {
    s->keyPosition = 0;
    s->keyLength = 1;
  }
  const int32_t lengthBytes = s->isLong ? 2 : 1;
  if (lengthPosition + lengthBytes - 1 > used) {
    return false;
  }
  s->valueLength = data[lengthPosition - 1];
  if (s->isLong) {
    s->valueLength = (s->valueLength << 8) | data[lengthPosition];
  }
  s->valuePosition = lengthPosition + lengthBytes;
  s->end = s->valuePosition + s->valueLength;
  return s->end - 1 <= used;
}

void CopyEntryKey(const uint8_t* data, const EntryShape& s, uint8_t* key) {
  if (s.keyPosition == 0) {
    key[0] = 1;
    key[1] = static_cast<uint8_t>(s.tag & 0x3F);
    return;
  }
  key[0] = static_cast<uint8_t>(s.keyLength);
  if (s.keyLength > 0) {
    std::memcpy(key + 1, data + s.keyPosition - 1, static_cast<size_t>(s.keyLength));
  }
}

int32_t ReadChildNumber(const uint8_t* data, int32_t p) {
  return GetBE32(data + p - 1);
}
