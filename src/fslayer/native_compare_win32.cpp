// The platform's locale-aware comparison for the user's default locale.
#include <windows.h>

#include "fslayer/native.h"

int NativeCompareText(const char* first, const char* second, bool caseSensitive) {
  const DWORD flags = caseSensitive ? 0 : NORM_IGNORECASE;
  const int result = CompareStringA(LOCALE_USER_DEFAULT, flags, first, -1, second, -1);
  // CSTR_LESS_THAN 1, CSTR_EQUAL 2, CSTR_GREATER_THAN 3; 0 on failure, which counts as less
  // so that a comparison that could not be made never reports equality.
  return result == 0 ? -1 : result - CSTR_EQUAL;
}

// Windows names ignore case, so a path that differs from another only in case is the same.
bool NativeSamePathText(const char* first, const char* second) {
  return CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, first, -1, second, -1) == CSTR_EQUAL;
}
