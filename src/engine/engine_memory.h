// The engine's small memory operations. A block is zeroed on allocation and keeps its
// address for life: resizing happens in place or not at all, so pointers into it stay valid.
// The reserved size of a block is the size it was allocated with; a resize up to that size
// succeeds in place, a larger one reports kErrMemResize and leaves the block as it was.
#pragma once

#include <cstdint>

#include "fslayer/result_codes.h"

void* EngineAlloc(uint32_t size);  // null when no memory
void EngineFree(void* block);      // null is ignored
[[nodiscard]] OSErr EngineResize(void* block, uint32_t size);
