// Runtime page (IDD_RUNTIME_PAGE): the runtime application's name (the solution name, which also
// names the solution folder) and the binding key that ties the files to that runtime.
#include <cstring>

#include "resources/resource.h"
#include "solution/safe_file_name.h"
#include "solution/solution_name.h"
#include "solution/solution_state.h"
#include "wizard/name_text.h"
#include "wizard/page_handlers.h"
#include "wizard/wizard_state.h"

namespace {

constexpr int32_t kNameLabel = IDC_TEXT_2;
constexpr int32_t kKeyLabel = IDC_TEXT_3;
constexpr int32_t kNameField = IDC_EDIT_1;
constexpr int32_t kKeyField = IDC_EDIT_2;
constexpr int32_t kFieldCapacity = 31;
constexpr int32_t kShortestKey = 6;

bool KeyAndNameFilled(PagePort& port, char* name) {
  char key[kFieldCapacity + 2];
  const int32_t nameLength = port.GetText(kNameField, name, kFieldCapacity + 2);
  const int32_t keyLength = port.GetText(kKeyField, key, sizeof key);
  return nameLength > 0 && keyLength >= kShortestKey;
}

void UpdateRuntimePageButtons(PagePort& port) {
  char name[kFieldCapacity + 2];
  const bool ready = KeyAndNameFilled(port, name) && IsValidFileName(name);
  port.SetWizardButtons(ready ? WizardButtons::kBackNext : WizardButtons::kBackOnly);
}

void ShowRuntimeFields(PagePort& port) {
  const SolutionDescription& s = Solution();
  char name[256];
  CountedToWindowsText(s.solutionName, name);
  Wizard().suppressNameEdit = 1;
  port.SetText(kNameField, name);
  // Cleared here too: a platform that reports no change for an unchanged text must not
  // leave the flag set to swallow the user's first real edit.
  Wizard().suppressNameEdit = 0;
  char key[kFieldCapacity + 1];
  std::memcpy(key, s.bindingKey + 1, s.bindingKey[0]);
  key[s.bindingKey[0]] = 0;
  port.SetText(kKeyField, key);
  port.SetWizardButtons(WizardButtons::kBackNext);
}

void StoreRuntimeFields(PagePort& port) {
  SolutionDescription& s = Solution();
  char name[kFieldCapacity + 2];
  port.GetText(kNameField, name, sizeof name);
  CleanFileName(name);
  // The solution name names the solution folder: it must not climb out or name a device.
  MakeSafeFileName(name, sizeof name);
  WindowsTextToCounted(name, s.solutionName, kFieldCapacity);
  char key[kFieldCapacity + 1];
  const int32_t keyLength = port.GetText(kKeyField, key, sizeof key);
  s.bindingKey[0] = static_cast<uint8_t>(keyLength);
  std::memcpy(s.bindingKey + 1, key, static_cast<size_t>(keyLength) + 1);
}

void OnRuntimeCommand(PagePort& port, const PageEvent& event) {
  if (event.control == kNameField) {
    if (event.command == CommandKind::kTextChanged) {
      if (Wizard().suppressNameEdit != 0) {
        Wizard().suppressNameEdit = 0;
      } else {
        Solution().nameEdited = 1;
      }
    }
    if (event.command != CommandKind::kLostFocus) {
      UpdateRuntimePageButtons(port);
    }
  } else if (event.control == kKeyField && event.command != CommandKind::kLostFocus) {
    // The key's rule does not look at the name's characters; leaving the page cleans them.
    char name[kFieldCapacity + 2];
    port.SetWizardButtons(KeyAndNameFilled(port, name) ? WizardButtons::kBackNext
                                                       : WizardButtons::kBackOnly);
  }
}

}  // namespace

int32_t HandleRuntimePage(PagePort& port, const PageEvent& event) {
  switch (event.kind) {
    case PageEventKind::kCreated:
      PrepareNewPage(port);
      port.UseLabelFont(kNameLabel);
      port.UseLabelFont(kKeyLabel);
      port.LimitText(kNameField, kFieldCapacity);
      port.LimitText(kKeyField, kFieldCapacity);
      if (Solution().nameEdited == 0) {
        UpdateSolutionName();
      }
      break;
    case PageEventKind::kActivated:
      ShowRuntimeFields(port);
      break;
    case PageEventKind::kCommand:
      OnRuntimeCommand(port, event);
      break;
    case PageEventKind::kLeaving:
      StoreRuntimeFields(port);
      break;
    case PageEventKind::kNextPressed:
      return kExtensionPage;
    case PageEventKind::kBackPressed:
      return kPrimaryPage;
    default:
      break;
  }
  return kGoOn;
}
