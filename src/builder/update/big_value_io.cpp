#include "builder/update/big_value_io.h"

#include <cstring>

#include "fslayer/memory_blocks.h"

void SetUpReferenceRequest(BigValueRequest* request) {
  *request = BigValueRequest{};
  request->kind = kBigGlobalBlock;
  request->trySingle = 1;
  request->forceChunks = 1;
  request->exactSize = 1;
  request->skip = 0;
}

bool ReadReferenceValue(BigValueRequest* request, EngineId pointer, const uint8_t* tag) {
  request->id = pointer;
  request->keyPath = tag;
  request->offset = 0;
  return LocalBigGet(request);
}

bool StoreReferenceValue(BigValueRequest* request, EngineId pointer, const uint8_t* tag,
                         const uint8_t* bytes, int32_t count) {
  // A failed read frees the block it made, so a store after one starts from no block.
  if (request->memory == nullptr) {
    request->memory = MemAlloc(0);
    if (request->memory == nullptr) {
      return false;
    }
  }
  if (!BigBufferResize(request, count)) {
    return false;
  }
  auto* block = static_cast<uint8_t*>(BigBufferLock(request));
  if (block == nullptr) {
    return false;
  }
  std::memmove(block, bytes, static_cast<size_t>(count));
  MemUnlock(request->memory);
  request->id = pointer;
  request->keyPath = tag;
  request->offset = 0;
  request->length = count;
  LocalBigPut(request);
  return true;
}

const uint8_t* LockReferenceValue(BigValueRequest* request) {
  if (request->memory == nullptr) {
    return nullptr;
  }
  return static_cast<const uint8_t*>(BigBufferLock(request));
}

void UnlockReferenceValue(BigValueRequest* request) {
  if (request->memory != nullptr) {
    MemUnlock(request->memory);
  }
}
