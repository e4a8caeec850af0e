#include "engine/engine_memory.h"

#include <cstdlib>
#include <cstring>

#include "fslayer/fault_plan.h"

// The C allocator serves both builds: the engine needs no more of the heap than blocks that
// stay where they are. The reserved size sits in front of the address handed out (where a
// platform handle would be kept), padded to keep the block aligned for any record; blocks
// never move, so resizing beyond the reservation fails.
namespace {
constexpr size_t kPrefix = 16;
}

void* EngineAlloc(uint32_t size) {
  int error = 0;
  if (FaultDue(FaultKind::kAlloc, &error)) {
    return nullptr;  // as the heap answers when it has no memory
  }
  auto* raw = static_cast<uint8_t*>(std::calloc(1, kPrefix + size));
  if (raw == nullptr) {
    return nullptr;
  }
  std::memcpy(raw, &size, sizeof size);
  return raw + kPrefix;
}

void EngineFree(void* block) {
  if (block != nullptr) {
    std::free(static_cast<uint8_t*>(block) - kPrefix);
  }
}

OSErr EngineResize(void* block, uint32_t size) {
  if (block == nullptr) {
    return kErrMemResize;
  }
  uint32_t reserved = 0;
  std::memcpy(&reserved, static_cast<uint8_t*>(block) - kPrefix, sizeof reserved);
  // Growing within the reservation zeroes nothing: the bytes were zeroed at allocation and
  // a shrink never gives them back, so a later growth may show older contents; callers
  // treat grown bytes as undefined.
  return size <= reserved ? kNoErr : kErrMemResize;
}
