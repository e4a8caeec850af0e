// Shared helpers of the write side: checked node reads and the bound on the mutual recursion
// of insertion and deletion through the index levels.
#include "engine/write/write_common.h"
#include "engine/engine_failure.h"
#include "engine/engine_state.h"

namespace {

// The depth is process-wide (EngineState::writeDepth): one engine call at a time. Insertion
// and deletion call each other once per index level (a split enters a separator one level up,
// a removed first entry re-enters its node), so a sound tree never needs more than a few dozen
// nested calls.
constexpr int kMaxWriteDepth = 96;

}  // namespace

WriteDepthGuard::WriteDepthGuard(OpenFileRecord* file) : ok_(true) {
  ++Engine().writeDepth;
  if (Engine().writeDepth > kMaxWriteDepth) {
    ok_ = false;
    MarkDamaged(file);
  }
}

WriteDepthGuard::~WriteDepthGuard() {
  --Engine().writeDepth;
}

BlockBuffer* WritableNode(OpenFileRecord* file, int32_t n) {
  if (IsDamaged(file)) {
    return nullptr;
  }
  if (n < 1 || static_cast<uint32_t>(n) > file->blockLimit) {
    MarkDamaged(file);
    return nullptr;
  }
  BlockBuffer* node = GetBlock(file, n);
  if (node == nullptr) {
    MarkDamaged(file);
    return nullptr;
  }
  if (!NodeHeaderSound(node)) {
    MarkDamaged(file);
    return nullptr;
  }
  return node;
}
