#include <cstring>

#include "fslayer/char_tables.h"
#include "resources/resource.h"
#include "resources/strings.h"
#include "solution/options_file.h"
#include "solution/solution_state.h"

void OptionsFileName(uint8_t* name) {
  char pattern[256];
  const int32_t patternLength = LoadResourceString(IDS_OPTIONS_FILE_NAME, pattern, sizeof pattern);
  const uint8_t* solutionName = Solution().solutionName;
  // At most 247 characters of the solution name, so that the whole name stays a counted
  // string with room for the pattern's own text.
  const int nameLength = solutionName[0] < 247 ? solutionName[0] : 247;
  int out = 0;
  for (int i = 0; i < patternLength && out < 255; ++i) {
    if (pattern[i] == '^' && i + 1 < patternLength && pattern[i + 1] == '0') {
      for (int k = 0; k < nameLength && out < 255; ++k) {
        name[1 + out++] = solutionName[1 + k];
      }
      ++i;
      continue;
    }
    // The pattern is Windows text; the rest of the name is engine text.
    OSToEngineChars(&pattern[i], &name[1 + out++], 1);
  }
  name[0] = static_cast<uint8_t>(out);
}
