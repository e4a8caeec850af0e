// Customize page (IDD_CUSTOMIZE_PAGE): the six main choices. Two pairs exclude each other: a
// runtime and the extension choice, kiosk mode and custom menus.
#include <cstring>

#include "resources/resource.h"
#include "resources/strings.h"
#include "solution/solution_extension.h"
#include "solution/solution_state.h"
#include "wizard/page_handlers.h"

namespace {

constexpr int32_t kRuntimeBox = IDC_CHECK_1;
constexpr int32_t kKioskBox = IDC_CHECK_2;
constexpr int32_t kRenameBox = IDC_CHECK_3;
constexpr int32_t kRemoveAccessBox = IDC_CHECK_4;
constexpr int32_t kCustomMenusBox = IDC_CHECK_5;
constexpr int32_t kExtensionBox = IDC_CHECK_6;
constexpr int32_t kExtensionList = IDC_COMBO_1;

void ApplyEnablingRule(PagePort& port, int32_t control, CommandKind command) {
  switch (control) {
    case kRuntimeBox: {
      const bool free = !port.IsChecked(kRuntimeBox);
      port.Enable(kExtensionBox, free);
      port.Enable(kExtensionList, free);
      break;
    }
    case kKioskBox:
      port.Enable(kCustomMenusBox, !port.IsChecked(kKioskBox));
      break;
    case kCustomMenusBox:
      port.Enable(kKioskBox, !port.IsChecked(kCustomMenusBox));
      break;
    case kExtensionBox:
      port.Enable(kRuntimeBox, !port.IsChecked(kExtensionBox));
      break;
    case kExtensionList:
      // Choosing an item turns the extension choice on.
      if (command == CommandKind::kSelectionChanged) {
        port.SetChecked(kExtensionBox, true);
        port.Enable(kRuntimeBox, false);
      }
      break;
    default:
      break;
  }
}

void UpdateCustomizeButtons(PagePort& port) {
  bool any = false;
  for (int32_t box = kRuntimeBox; box <= kExtensionBox; ++box) {
    any = any || port.IsChecked(box);
  }
  port.SetWizardButtons(any ? WizardButtons::kBackNext : WizardButtons::kBackOnly);
}

void SetBox(PagePort& port, int32_t box, bool checked) {
  port.SetChecked(box, checked);
  ApplyEnablingRule(port, box, CommandKind::kClicked);
  UpdateCustomizeButtons(port);
}

void ShowOptions(PagePort& port) {
  SolutionDescription& s = Solution();
  SetBox(port, kRuntimeBox, s.createRuntime != 0 && s.extensionMode == kExtensionKeep);
  SetBox(port, kKioskBox, KioskMode() != 0);
  SetBox(port, kRenameBox, s.renameFiles != 0);
  SetBox(port, kRemoveAccessBox, s.removeAccess != 0);
  if (AboutScriptId()[0] != 0 || HelpScriptId()[0] != 0 || ScriptsMenuName()[0] != 0) {
    s.customMenus = 1;
  }
  SetBox(port, kCustomMenusBox, s.customMenus != 0);
  SetBox(port, kExtensionBox, s.extensionMode != kExtensionKeep);
  // The list shows the stored mode when there is one, so that a "Remove" read from an
  // options file is not turned into "Add" by merely passing this page. Without a mode the
  // list keeps the item it showed last.
  if (s.extensionMode == kExtensionAdd || s.extensionMode == kExtensionRemove) {
    port.Select(kExtensionList, s.extensionMode == kExtensionAdd ? 0 : 1);
  }
  // When an options file switched on both kiosk mode and custom menus, each box would
  // disable the other and neither could be changed; so both stay usable until the user
  // clears one of them, after which the usual rule holds.
  if (port.IsChecked(kKioskBox) && port.IsChecked(kCustomMenusBox)) {
    port.Enable(kKioskBox, true);
    port.Enable(kCustomMenusBox, true);
  }
}

void StoreOptions(PagePort& port) {
  SolutionDescription& s = Solution();
  s.createRuntime = port.IsChecked(kRuntimeBox) ? 1 : 0;
  KioskMode() = port.IsChecked(kKioskBox) ? 1 : 0;
  s.renameFiles = port.IsChecked(kRenameBox) ? 1 : 0;
  s.removeAccess = port.IsChecked(kRemoveAccessBox) ? 1 : 0;
  s.customMenus = port.IsChecked(kCustomMenusBox) ? 1 : 0;
  if (port.IsChecked(kExtensionBox)) {
    SetSolutionExtension("qb5");
    s.extensionMode = port.Selection(kExtensionList) == 0 ? kExtensionAdd : kExtensionRemove;
    return;
  }
  s.extensionMode = kExtensionKeep;
  const char* typed = reinterpret_cast<const char*>(s.extensionTyped + 1);
  const bool isQb5 = s.extensionTyped[0] == 3 && (typed[0] == 'q' || typed[0] == 'Q') &&
                     (typed[1] == 'b' || typed[1] == 'B') && typed[2] == '5';
  if (s.extensionTyped[0] == 0 || isQb5) {
    char standard[8];
    LoadResourceString(IDS_DEFAULT_EXTENSION, standard, sizeof standard);
    SetSolutionExtension(standard);
  }
}

void FillExtensionList(PagePort& port) {
  char item[100];
  port.ClearLines(kExtensionList);
  LoadResourceString(IDS_ADD_QB5, item, sizeof item);
  port.AddLine(kExtensionList, item);
  LoadResourceString(IDS_REMOVE_QB5, item, sizeof item);
  port.AddLine(kExtensionList, item);
  port.Select(kExtensionList, 0);
}

}  // namespace

int32_t HandleCustomizePage(PagePort& port, const PageEvent& event) {
  switch (event.kind) {
    case PageEventKind::kCreated:
      PrepareNewPage(port);
      FillExtensionList(port);
      break;
    case PageEventKind::kActivated:
      ShowOptions(port);
      break;
    case PageEventKind::kCommand:
      ApplyEnablingRule(port, event.control, event.command);
      UpdateCustomizeButtons(port);
      break;
    case PageEventKind::kLeaving:
      StoreOptions(port);
      break;
    case PageEventKind::kNextPressed:
      return kFilesPage;
    case PageEventKind::kBackPressed:
      return kWelcomePage;
    default:
      break;
  }
  return kGoOn;
}
