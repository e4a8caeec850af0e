// The comparison that stands in for the platform's locale-aware one: a fixed order over code
// page 1252. Letters are first compared with their case folded, so that letters differing
// only in case are equal when case is ignored; when case counts, texts equal after folding
// are ordered at their first difference in case, lower case before upper case, as the
// locale-aware comparison orders them. Folded bytes compare by value.
#include <cstdint>

#include "fslayer/native.h"

namespace {

// Code page 1252 upper-case letters and their lower-case forms: A-Z, the Latin-1 capitals
// (but not the multiplication sign 0xD7), S, OE and Z with caron, and Y with diaeresis.
uint8_t FoldCase(uint8_t c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) {
    return static_cast<uint8_t>(c + 0x20);
  }
  switch (c) {
    case 0x8A:
      return 0x9A;
    case 0x8C:
      return 0x9C;
    case 0x8E:
      return 0x9E;
    case 0x9F:
      return 0xFF;
    default:
      return c;
  }
}

bool IsUpper(uint8_t c) {
  return FoldCase(c) != c;
}

}  // namespace

int NativeCompareText(const char* first, const char* second, bool caseSensitive) {
  const auto* a = reinterpret_cast<const uint8_t*>(first);
  const auto* b = reinterpret_cast<const uint8_t*>(second);
  int caseOrder = 0;  // the first difference in case only, for the case-sensitive order
  for (size_t i = 0;; ++i) {
    const uint8_t foldedA = FoldCase(a[i]);
    const uint8_t foldedB = FoldCase(b[i]);
    if (foldedA != foldedB) {
      return foldedA < foldedB ? -1 : 1;
    }
    if (a[i] == 0) {
      return caseSensitive ? caseOrder : 0;
    }
    if (caseOrder == 0 && a[i] != b[i]) {
      caseOrder = IsUpper(a[i]) ? 1 : -1;
    }
  }
}

// Natively names are exact: two paths are the same text only byte for byte.
bool NativeSamePathText(const char* first, const char* second) {
  for (size_t i = 0;; ++i) {
    if (first[i] != second[i]) {
      return false;
    }
    if (first[i] == 0) {
      return true;
    }
  }
}
