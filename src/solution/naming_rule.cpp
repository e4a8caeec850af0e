/*
 * Works out what a file is called in the solution folder: a stored new name takes the place of the
 * given one, then the extension is replaced, cut off or left, as the solution's settings say.
 * OutputFileName makes these choices and hands the extension work to the other functions. It and
 * ReplaceExtension edit local copies, so `out` may be the same buffer as `name`.
 */
#include "solution/naming_rule.h"

#include <cstring>

#include "fslayer/char_tables.h"
#include "solution/file_list.h"
#include "solution/solution_state.h"

namespace {

// Bytes past 255 are dropped; without the test the length byte would wrap to 0.
void AppendByte(uint8_t* text, uint8_t byte) {
  if (text[0] < 255) {
    text[1 + text[0]] = byte;
    ++text[0];
  }
}

}  // namespace

void StripExtension(uint8_t* name, bool dropDot) {
  const int length = name[0];
  // Tries the last four positions: "Data.qb5" has its dot at 5 and becomes "Data.", or "Data" with
  // `dropDot`; in "a.html" the dot is too far back.
  for (int position = length; position >= 1 && position > length - 4; --position) {
    if (name[position] != '.') {
      continue;
    }
    const int kept = dropDot ? position - 1 : position;
    name[0] = static_cast<uint8_t>(kept);
    if (kept < 255) {
      name[1 + kept] = 0;
    }
    return;
  }
}

void ReplaceExtension(const uint8_t* name, bool engineExtension, uint8_t* out) {
  Str255 copy;
  std::memcpy(copy, name, static_cast<size_t>(name[0]) + 1);
  StripExtension(copy, false);
  if (copy[0] == 0 || copy[copy[0]] != '.') {
    AppendByte(copy, '.');
  }
  const SolutionDescription& s = Solution();
  const uint8_t* extension = engineExtension ? s.extensionEngine : s.extensionTyped;
  for (int i = 1; i <= extension[0]; ++i) {
    AppendByte(copy, extension[i]);
  }
  // After an empty extension "Data." is left, and its dot goes too.
  if (copy[0] > 0 && copy[copy[0]] == '.') {
    --copy[0];
  }
  std::memcpy(out, copy, static_cast<size_t>(copy[0]) + 1);
}

void StripQB5Extension(char* text) {
  const size_t length = std::strlen(text);
  // A bare ".qb5" stays, so the cut never leaves an empty name.
  if (length < 5) {
    return;
  }
  char* dot = text + length - 4;
  if (dot[0] == '.' && (dot[1] | 0x20) == 'q' && (dot[2] | 0x20) == 'b' && dot[3] == '5') {
    *dot = 0;
  }
}

void OutputFileName(const uint8_t* name, int32_t index, bool engineExtension, uint8_t* out) {
  const SolutionDescription& s = Solution();
  Str255 base;
  std::memcpy(base, name, static_cast<size_t>(name[0]) + 1);
  if (s.renameFiles && index >= 0 && index < s.fileCount) {
    const RenamedName* names = LockRenamedNames();
    const uint8_t* slot = names[index].text;
    if (slot[0] != 0) {
      // The conversion is byte for byte, so the length carries over; it must finish before the
      // unlock.
      OSToEngineChars(slot + 1, base + 1, slot[0]);
      base[0] = slot[0];
    }
    UnlockRenamedNames();
  }
  switch (s.extensionMode) {
    case kExtensionAdd:
      ReplaceExtension(base, engineExtension, out);
      return;
    case kExtensionRemove: {
      // As StripQB5Extension on the text, with the length byte following the cut; worked on
      // the counted form so that a zero byte inside a name cannot shorten it.
      char text[257];
      std::memcpy(text, base + 1, base[0]);
      text[base[0]] = 0;
      if (std::strlen(text) == base[0]) {
        StripQB5Extension(text);
        base[0] = static_cast<uint8_t>(std::strlen(text));
      }
      std::memcpy(out, base, static_cast<size_t>(base[0]) + 1);
      return;
    }
    default:
      // With createRuntime on, the engine form is used even if the caller asked for the typed one.
      if (s.createRuntime) {
        ReplaceExtension(base, true, out);
        return;
      }
      std::memcpy(out, base, static_cast<size_t>(base[0]) + 1);
      return;
  }
}
