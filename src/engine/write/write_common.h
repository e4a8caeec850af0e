// What every write-side file uses before it changes a node (write_common.cpp): the id whose
// database may be changed, the node read as checked, the re-read after other buffers were
// used, and the bound on the mutual recursion of insertion and deletion.
#pragma once

#include <cstdint>

#include "engine/id_table.h"
#include "engine/read/lookup.h"
#include "engine/read/node_format.h"

// The node of block n as a checked node buffer, or null (file marked damaged).
[[nodiscard]] BlockBuffer* WritableNode(OpenFileRecord* file, int32_t n);

// Re-reads the cursor's node after calls that used other buffers.
[[nodiscard]] inline bool Reread(Cursor* cursor) {
  cursor->node = WritableNode(cursor->file, cursor->block);
  return cursor->node != nullptr;
}

// An id whose database may be changed: bound, not damaged, and open for writing (a change
// to a read-only file would live only in cache buffers that may be dropped at any time).
[[nodiscard]] inline IdEntry* ChangeableIdEntry(EngineId id) {
  IdEntry* entry = UsableIdEntry(id);
  if (entry == nullptr || (entry->file->flags & (kFileReadOnly | kFileOldLayout)) != 0) {
    return nullptr;
  }
  return entry;
}

// Bounds the mutual recursion of insertion and deletion through the index levels: a tree
// cannot be deeper than this, so more means a loop in damaged structure.
class WriteDepthGuard {
 public:
  explicit WriteDepthGuard(OpenFileRecord* file);
  ~WriteDepthGuard();
  [[nodiscard]] bool ok() const { return ok_; }

 private:
  bool ok_;
};
