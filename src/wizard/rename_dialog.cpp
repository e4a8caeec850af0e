#include "wizard/rename_dialog.h"

#include <cstdio>
#include <cstring>

#include "fslayer/counted_string.h"
#include "resources/resource.h"
#include "solution/naming_rule.h"
#include "solution/safe_file_name.h"
#include "solution/solution_state.h"
#include "wizard/name_text.h"

namespace {

constexpr int32_t kNameField = IDC_EDIT_1;
constexpr int32_t kOkButton = 1;

// With "add", the typed extension (which is "qb5" in that mode) replaces the name's own.
void AddSolutionExtension(char* name) {
  uint8_t counted[257];
  OSSetStr(counted, name);
  uint8_t result[257] = {};
  ReplaceExtension(counted, false, result);
  std::memcpy(name, result + 1, result[0]);
  name[result[0]] = 0;
}

}  // namespace

void OpenRenameDialog(PagePort& dialog, const char* currentName, const char* renamedName) {
  char pattern[128];
  dialog.GetText(kWindowCaption, pattern, sizeof pattern);
  // The marker is looked for from the second character on: one at the very start is
  // caption text, not a marker.
  char caption[512];
  const char* marker = pattern[0] != 0 ? std::strstr(pattern + 1, "^0") : nullptr;
  if (marker != nullptr) {
    std::snprintf(caption, sizeof caption, "%.*s%s%s", static_cast<int>(marker - pattern), pattern,
                  currentName, marker + 2);
  } else {
    std::snprintf(caption, sizeof caption, "%s", pattern);
  }
  dialog.SetText(kWindowCaption, caption);
  dialog.LimitText(kNameField, 255);
  dialog.SetText(kNameField, renamedName[0] != 0 ? renamedName : currentName);
  UpdateRenameDialog(dialog);
}

void UpdateRenameDialog(PagePort& dialog) {
  char text[kPathBufferSize];
  dialog.GetText(kNameField, text, sizeof text);
  dialog.Enable(kOkButton, IsValidFileName(text));
}

void ConfirmRenameDialog(PagePort& dialog, char newName[kPathBufferSize]) {
  // The field holds at most 255 characters, so every name below fits a counted string.
  dialog.GetText(kNameField, newName, 256);
  if (newName[0] == 0) {
    return;  // an empty name takes the rename back
  }
  CleanFileName(newName);
  // A typed name must not climb out of the solution folder or name a device either.
  MakeSafeFileName(newName, 256);
  switch (Solution().extensionMode) {
    case kExtensionRemove:
      StripQB5Extension(newName);
      break;
    case kExtensionAdd:
      AddSolutionExtension(newName);
      break;
    default:
      break;
  }
  const size_t length = std::strlen(newName);
  if (length > 0 && newName[length - 1] == '.') {
    newName[length - 1] = 0;
  }
}
