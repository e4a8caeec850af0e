#include <windows.h>

#include "resources/strings.h"

// The program's own module carries the STRINGTABLE (zuzararur.rc); test programs link the
// same compiled resources.
int32_t LoadResourceString(int32_t number, char* buffer, int32_t capacity) {
  buffer[0] = 0;
  return LoadStringA(GetModuleHandleA(nullptr), static_cast<UINT>(number), buffer, capacity);
}
