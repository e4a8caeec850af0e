/*
 * Cuts the extension once and stores that same length of text in three encodings, clearing each
 * field first so that no character of a longer earlier extension remains.
 */
#include "solution/solution_extension.h"

#include <cstring>

#include "fslayer/char_tables.h"
#include "solution/solution_state.h"

void SetSolutionExtension(const char* text) {
  SolutionDescription& s = Solution();
  size_t length = std::strlen(text);
  if (length > 3) {
    length = 3;
  }
  std::memset(s.extensionTyped, 0, sizeof s.extensionTyped);
  std::memcpy(s.extensionTyped + 1, text, length);
  s.extensionTyped[0] = static_cast<uint8_t>(length);

  std::memset(s.extensionEngine, 0, sizeof s.extensionEngine);
  OSToEngineChars(text, s.extensionEngine + 1, static_cast<int32_t>(length));
  s.extensionEngine[0] = static_cast<uint8_t>(length);

  std::memset(s.extensionWide, 0, sizeof s.extensionWide);
  // The count is in bytes and stays 8 for shorter extensions too. For "qb" the letters land at
  // offsets 3 and 5, and the last unit stays zero.
  s.extensionWide[0] = 8;
  s.extensionWide[1] = '.';
  for (size_t i = 0; i < length; ++i) {
    s.extensionWide[3 + 2 * i] = static_cast<uint8_t>(text[i]);
  }
}
