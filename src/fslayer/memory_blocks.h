// Relocatable memory blocks: zeroed on allocation and on growth, locked while read or
// written, resized in place or not at all. Variable-length lists (file lists, renamed names,
// big values, script lists) live in them. One portable implementation serves both builds.
#pragma once

#include <cstdint>

struct MemBlock;
using MemHandle = MemBlock*;

[[nodiscard]] MemHandle MemAlloc(uint32_t size);  // nullptr when no memory
// Grows zero-filled or shrinks; false leaves the block as it was. REQUIRES: not locked.
[[nodiscard]] bool MemResize(MemHandle block, uint32_t size);
uint32_t MemSize(MemHandle block);
void* MemLock(MemHandle block);  // the address, valid until MemUnlock
void MemUnlock(MemHandle block);
void MemFree(MemHandle block);  // nullptr is ignored
