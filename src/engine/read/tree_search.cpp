// The search down the tree, the walk through one directory level, and the context of a
// position (the directories open there).
#include "engine/read/tree_search.h"

#include <cstring>

#include "engine/engine_failure.h"

namespace {

// Openers that fit 255 bytes of output: each takes at least two.
constexpr int kMostOpenContexts = 128;

// The child to descend into when no separator was passed before the point where matching
// stopped: the first separator of the node, or, for a node that has a left sibling, the last
// one of the nearest left sibling that has any.
int32_t LeftmostChild(Cursor* c) {
  if (c->block == 1 || c->node->prev == 0) {
    Cursor first = *c;
    first.end = 1;
    first.child = 0;
    if (!SkipEntry(&first) || first.child == 0) {
      return 0;
    }
    return first.child;
  }
  int32_t left = c->node->prev;
  const int16_t level = c->node->level;
  for (uint32_t steps = 0; left != 0 && steps <= c->file->blockLimit; ++steps) {
    BlockBuffer* b = GetBlock(c->file, left);
    if (b == nullptr || !NodeHeaderSound(b) || b->level != level) {
      return 0;
    }
    int32_t lastChild = 0;
    EntryShape s;
    for (int32_t p = 1; p <= b->used; p = s.end) {
      if (!DecodeEntry(b->Data(), b->used, p, &s)) {
        return 0;
      }
      if (s.kind == kKindData && s.tag < kEmptyValueBase && s.valueLength == 4 && !s.isLong) {
        lastChild = ReadChildNumber(b->Data(), s.valuePosition);
      }
    }
    if (lastChild != 0) {
      return lastChild;
    }
    left = b->prev;
  }
  // A left walk that runs out of siblings has no child to offer: the tree is inconsistent,
  // so the search ends as "not found" on a file marked damaged.
  return 0;
}

bool Descend(Cursor* c) {
  const int16_t level = c->node->level;
  const int32_t target = c->previousChild != 0 ? c->previousChild : LeftmostChild(c);
  if (target == 0) {
    MarkDamaged(c->file);
    return false;
  }
  if (!EnterBlock(c, target, 1)) {
    return false;
  }
  if (c->node->level != level - 1) {
    MarkDamaged(c->file);  // a child must lie exactly one level down, or descents may loop
    return false;
  }
  c->child = c->previousChild = 0;
  return true;
}

}  // namespace

int SkipDirectory(Cursor* cursor, bool stopAtNodeEnd) {
  int depth = 1;
  while (depth > 0) {
    if (stopAtNodeEnd && cursor->end > cursor->node->used) {
      return kEndOfNode;
    }
    if (!SkipEntry(cursor)) {
      return kLevelFailed;
    }
    if (cursor->kind == kKindOpener) {
      ++depth;
    } else if (cursor->kind == kKindCloser) {
      --depth;
    }
  }
  return kFoundInLevel;
}

int FindInLevel(Cursor* cursor, const uint8_t* component, bool stopAtNodeEnd) {
  // The entry the cursor stands on is the directory just entered, or the one to start
  // from: only openers read by this walk have their contents skipped.
  cursor->kind = kKindNone;
  bool keyPending = false;
  for (;;) {
    if (cursor->kind == kKindOpener) {
      const int skipped = SkipDirectory(cursor, stopAtNodeEnd);
      if (skipped != kFoundInLevel) {
        return skipped;
      }
    }
    if (stopAtNodeEnd && cursor->end > cursor->node->used) {
      return kEndOfNode;
    }
    int order = 0;
    if (!ReadEntryComparing(cursor, component, &order, &keyPending)) {
      return kLevelFailed;
    }
    if (cursor->kind == kKindCloser) {
      return kPassedInLevel;
    }
    if (order == 0) {
      return kFoundInLevel;
    }
    if (order < 0) {
      return kPassedInLevel;
    }
  }
}

bool ContextPath(Cursor* cursor, uint8_t* output, uint8_t tagBase) {
  const BlockBuffer* node = cursor->node;
  const uint8_t* data = node->Data();
  const int32_t target = cursor->end;
  uint8_t stack[kMostOpenContexts];
  int depth = 0;
  output[0] = 0;
  int32_t p = 1;
  EntryShape s;
  while (p < target && p <= node->used) {
    if (!DecodeEntry(data, node->used, p, &s)) {
      MarkDamaged(cursor->file);
      return false;
    }
    cursor->previousChild = cursor->child;
    if (s.kind == kKindData && node->level > 0 && s.tag < kEmptyValueBase) {
      if (s.isLong || s.valueLength != 4) {
        MarkDamaged(cursor->file);
        return false;
      }
      cursor->child = ReadChildNumber(data, s.valuePosition);
    } else if (s.kind == kKindOpener) {
      if (depth == kMostOpenContexts || output[0] + s.keyLength + 1 > 255) {
        MarkDamaged(cursor->file);
        return false;
      }
      stack[depth++] = output[0];
      uint8_t* at = output + output[0] + 1;
      at[0] = static_cast<uint8_t>(tagBase + s.keyLength);
      std::memcpy(at + 1, data + s.keyPosition - 1, static_cast<size_t>(s.keyLength));
      output[0] = static_cast<uint8_t>(output[0] + s.keyLength + 1);
    } else if (s.kind == kKindCloser && depth > 0) {
      output[0] = stack[--depth];
    }
    p = s.end;
  }
  cursor->end = p;
  return true;
}

int SearchTree(int16_t mode, Cursor* cursor, uint8_t* path, ComponentReader* reader) {
  cursor->previousChild = cursor->child = 0;
  reader->consumed = 1;
  if (cursor->node->level > 0 && cursor->end > 1) {
    // A relative search from inside an index node: put the directories open at the start
    // in front of the path, and match only what follows them.
    uint8_t context[256];
    if (!ContextPath(cursor, context, 0)) {
      return 0;
    }
    if (context[0] + path[0] > kKeyPathMax) {
      return 0;
    }
    std::memmove(path + 1 + context[0], path + 1, path[0]);
    std::memcpy(path + 1, context + 1, context[0]);
    path[0] = static_cast<uint8_t>(path[0] + context[0]);
    reader->consumed = static_cast<uint8_t>(context[0] + 1);
  }
  // Each descent goes exactly one level down, so the loop ends after at most the root's
  // level + 1 rounds.
  for (;;) {
    cursor->kind = kKindOpener;
    bool matched = false;
    for (;;) {
      if (!NextComponent(path, reader)) {
        matched = true;
        break;
      }
      if (cursor->kind == kKindData) {
        cursor->previousChild = cursor->child;
        break;
      }
      const int r = FindInLevel(cursor, reader->component, false);
      if (r == kLevelFailed) {
        return 0;
      }
      if (r != kFoundInLevel) {
        break;
      }
    }
    const int16_t level = cursor->node->level;
    if (mode == kSearchHighestOpener) {
      if (matched && cursor->kind == kKindOpener) {
        return 1;
      }
      if (level == 0) {
        return 0;
      }
    } else if (mode == kSearchHighestMatch) {
      if (matched) {
        return 1;
      }
      if (level == 0) {
        return 0;
      }
    } else if (level <= mode) {
      return level == mode && matched ? 1 : 0;
    }
    reader->consumed = 1;
    if (!Descend(cursor)) {
      return 0;
    }
  }
}

bool SeparatorPath(BlockBuffer* node, uint8_t* output) {
  if (node->first > node->used) {
    return false;  // no own entry to name the node by
  }
  Cursor c = MakeCursor(node->file);
  c.node = node;
  c.block = static_cast<int32_t>(node->blockNumber);
  c.end = node->first;
  if (!ContextPath(&c, output, 0)) {
    return false;
  }
  EntryShape s;
  if (!DecodeEntry(node->Data(), node->used, node->first, &s)) {
    MarkDamaged(node->file);
    return false;
  }
  uint8_t key[64];
  if (s.kind == kKindCloser) {
    static constexpr uint8_t kAfterAll[] = {2, 0xFF, 0xFF};
    AppendComponent(output, kAfterAll);
    return true;
  }
  CopyEntryKey(node->Data(), s, key);
  if (output[0] + key[0] + 3 > 255) {
    MarkDamaged(node->file);
    return false;
  }
  AppendComponent(output, key);
  if (s.kind == kKindOpener) {
    static constexpr uint8_t kInside[] = {1, 0x00};
    AppendComponent(output, kInside);
  }
  return true;
}

bool LevelEndsInNode(const Cursor* cursor) {
  const BlockBuffer* node = cursor->node;
  int depth = 1;
  EntryShape s;
  for (int32_t p = cursor->end; p <= node->used; p = s.end) {
    if (!DecodeEntry(node->Data(), node->used, p, &s)) {
      MarkDamaged(cursor->file);
      return true;
    }
    if (s.kind == kKindOpener) {
      ++depth;
    } else if (s.kind == kKindCloser && --depth == 0) {
      return false;
    }
  }
  return true;
}
