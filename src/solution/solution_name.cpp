#include "solution/solution_name.h"

#include <cstring>

#include "fslayer/char_tables.h"
#include "resources/resource.h"
#include "resources/strings.h"
#include "solution/file_list.h"
#include "solution/solution_state.h"

namespace {

// The base name that replaces "^0": the primary file's renamed name when renaming is on and
// it has one (converted to the engine set), else its name; a ".qb5" ending is dropped.
void PrimaryBaseName(uint8_t* base) {
  SolutionDescription& s = Solution();
  base[0] = 0;
  bool renamed = false;
  if (s.renameFiles && s.primaryIndex >= 0 && s.primaryIndex < s.fileCount) {
    const RenamedName* names = LockRenamedNames();
    const uint8_t* slot = names[s.primaryIndex].text;
    if (slot[0] != 0) {
      OSToEngineChars(slot + 1, base + 1, slot[0]);
      base[0] = slot[0];
      renamed = true;
    }
    UnlockRenamedNames();
  }
  if (!renamed) {
    std::memcpy(base, s.primaryName, static_cast<size_t>(s.primaryName[0]) + 1);
  }
  const int length = base[0];
  if (length > 4 && base[length - 3] == '.' && (base[length - 2] | 0x20) == 'q' &&
      (base[length - 1] | 0x20) == 'b' && base[length] == '5') {
    base[0] = static_cast<uint8_t>(length - 4);
  }
}

}  // namespace

void UpdateSolutionName() {
  SolutionDescription& s = Solution();
  if (s.nameTemplate[0] == 0) {
    char text[256];
    const int32_t length = LoadResourceString(IDS_SOLUTION_NAME_TEMPLATE, text, sizeof text);
    StoreCountedField(s.nameTemplate, 255, reinterpret_cast<const uint8_t*>(text), length, true);
  }
  Str255 base;
  PrimaryBaseName(base);
  const int templateLength = s.nameTemplate[0];
  // The base name may fill what the template leaves of 33 characters, so that a name made
  // from the standard template stays within 31 characters.
  int baseRoom = 33 - templateLength;
  if (baseRoom < 0) {
    baseRoom = 0;
  }
  const int baseCopied = base[0] < baseRoom ? base[0] : baseRoom;

  uint8_t* out = s.solutionName + 1;
  int used = 0;
  constexpr int kRoom = 255;  // the counted name holds at most 255 characters
  for (int i = 1; i <= templateLength && used < kRoom; ++i) {
    if (s.nameTemplate[i] == '^' && i < templateLength && s.nameTemplate[i + 1] == '0') {
      for (int k = 0; k < baseCopied && used < kRoom; ++k) {
        out[used++] = base[1 + k];
      }
      ++i;
      continue;
    }
    out[used++] = s.nameTemplate[i];
  }
  s.solutionName[0] = static_cast<uint8_t>(used);
  s.solutionName[1 + used] = 0;
}
