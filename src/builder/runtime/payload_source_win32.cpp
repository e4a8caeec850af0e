#include <windows.h>

#include "builder/runtime/payload_source.h"

bool FindPayloadBytes(int16_t resource, PayloadBytes* payload) {
  *payload = PayloadBytes{};
  const WORD language = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);  // 1033
  HRSRC found = FindResourceExA(nullptr, "FORK", MAKEINTRESOURCEA(resource), language);
  if (found == nullptr) {
    return false;
  }
  HGLOBAL loaded = LoadResource(nullptr, found);
  if (loaded == nullptr) {
    return false;
  }
  const void* locked = LockResource(loaded);
  const DWORD size = SizeofResource(nullptr, found);
  if (locked == nullptr) {
    return false;
  }
  payload->bytes = static_cast<const uint8_t*>(locked);
  payload->size = size;
  return true;
}
