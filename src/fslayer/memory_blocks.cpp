// Relocatable blocks over the C heap. A block's bytes may move when it is resized, which is
// why callers lock it to get an address and drop the address when they unlock; a locked
// block is never moved.
#include "fslayer/memory_blocks.h"

#include <cstdlib>
#include <cstring>

#include "fslayer/fault_plan.h"

struct MemBlock {
  void* bytes;
  uint32_t size;
  uint32_t locks;
};

namespace {

// The heap may answer a request for zero bytes with no memory at all; every block owns at
// least one byte so that a lock always yields an address.
size_t HeapSize(uint32_t size) {
  return size == 0 ? 1 : size;
}

// An allocation the fault plan fails answers as the heap does when it has no memory.
bool AllocationRefused() {
  int error = 0;
  return FaultDue(FaultKind::kAlloc, &error);
}

}  // namespace

MemHandle MemAlloc(uint32_t size) {
  if (AllocationRefused()) {
    return nullptr;
  }
  void* bytes = std::calloc(HeapSize(size), 1);
  if (bytes == nullptr) {
    return nullptr;
  }
  auto* block = static_cast<MemBlock*>(std::malloc(sizeof(MemBlock)));
  if (block == nullptr) {
    std::free(bytes);
    return nullptr;
  }
  *block = MemBlock{bytes, size, 0};
  return block;
}

bool MemResize(MemHandle block, uint32_t size) {
  if (block == nullptr || block->locks != 0) {
    return false;
  }
  void* bytes = AllocationRefused() ? nullptr : std::realloc(block->bytes, HeapSize(size));
  if (bytes == nullptr) {
    return false;
  }
  if (size > block->size) {
    std::memset(static_cast<char*>(bytes) + block->size, 0, size - block->size);
  }
  block->bytes = bytes;
  block->size = size;
  return true;
}

uint32_t MemSize(MemHandle block) {
  return block ? block->size : 0;
}

void* MemLock(MemHandle block) {
  if (block == nullptr) {
    return nullptr;
  }
  ++block->locks;
  return block->bytes;
}

void MemUnlock(MemHandle block) {
  if (block != nullptr && block->locks > 0) {
    --block->locks;
  }
}

void MemFree(MemHandle block) {
  if (block == nullptr) {
    return;
  }
  std::free(block->bytes);
  std::free(block);
}
