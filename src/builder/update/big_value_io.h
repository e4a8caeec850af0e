// The big-value requests of the file-reference rewrite: kind 2 (a movable block), try single,
// force chunks and exact size on, skip 0; the id is the pointer on the reference and the key
// path the tag read or written. One request serves all the references of one pass; the pass
// frees its block at the end.
#pragma once

#include <cstdint>

#include "engine/vorm.h"

void SetUpReferenceRequest(BigValueRequest* request);
// Reads the value under `tag` (a key path relative to `pointer`); false when there is none.
[[nodiscard]] bool ReadReferenceValue(BigValueRequest* request, EngineId pointer,
                                      const uint8_t* tag);
// Stores `count` bytes under `tag`. False, with nothing stored, when the block cannot be
// made that large.
[[nodiscard]] bool StoreReferenceValue(BigValueRequest* request, EngineId pointer,
                                       const uint8_t* tag, const uint8_t* bytes, int32_t count);
// The value read last: its bytes (locked until UnlockReferenceValue) and length.
const uint8_t* LockReferenceValue(BigValueRequest* request);
void UnlockReferenceValue(BigValueRequest* request);
