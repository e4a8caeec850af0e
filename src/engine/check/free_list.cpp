// The free list: every member inside 3 .. the highest block, no loop, none in the tree; each
// is given the free role, so that the blocks in neither can be named afterwards. Apart from
// the levels' walk, which it follows.
#include "engine/check/checker.h"

namespace structure_check {

void Checker::CheckFreeList(int32_t head) {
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

}  // namespace structure_check
