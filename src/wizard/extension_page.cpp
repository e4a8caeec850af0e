// Extension page (IDD_EXTENSION_PAGE): the three characters every output file gets, so that the
// files open in their own runtime. The product's own extension draws a warning; an extension that
// Windows or another application uses is refused.
#include <cstring>

#include "fslayer/ascii_case.h"
#include "resources/resource.h"
#include "resources/strings.h"
#include "services/user_message.h"
#include "solution/safe_file_name.h"
#include "solution/solution_extension.h"
#include "solution/solution_state.h"
#include "wizard/name_text.h"
#include "wizard/page_handlers.h"

namespace {

constexpr int32_t kExtensionLabel = IDC_TEXT_2;
constexpr int32_t kExtensionField = IDC_EDIT_1;
constexpr int32_t kExtensionLength = 3;

constexpr const char* kReservedExtensions[] = {"EXE", "COM", "BAT", "DLL", "INI",
                                               "NET", "IMP", "FLT", "MSP", "USP"};
constexpr const char* kRuntimeFileTypes[] = {"QBPro50Run", "QBPro30Run"};

bool SameExtension(const char* a, const char* b) {
  for (; *a != 0 && *b != 0; ++a, ++b) {
    if (UpperAscii(*a) != UpperAscii(*b)) {
      return false;
    }
  }
  return *a == *b;
}

void UpdateExtensionButtons(PagePort& port) {
  char text[8];
  const int32_t length = port.GetText(kExtensionField, text, sizeof text);
  // A forbidden name character would end up inside every output file name, where a
  // separator could carry the file out of the solution folder: such an extension cannot
  // be confirmed, as a runtime name cannot.
  const bool ready = length == kExtensionLength && IsValidFileName(text);
  port.SetWizardButtons(ready ? WizardButtons::kBackNext : WizardButtons::kBackOnly);
}

void ShowCaution(PagePort& port, int32_t stringNumber) {
  char text[256];
  LoadResourceString(stringNumber, text, sizeof text);
  ShowCautionMessage(port.Owner(), text);
}

int32_t StoreExtension(PagePort& port) {
  char text[8];
  port.GetText(kExtensionField, text, kExtensionLength + 1);
  // Leaving by Back skips the Next rule, so forbidden characters are cleaned here.
  for (char* c = text; *c != 0; ++c) {
    if (IsForbiddenNameChar(*c)) {
      *c = '_';
    }
  }
  SetSolutionExtension(text);
  if (SameExtension(text, "QB5")) {
    ShowCaution(port, IDS_EXTENSION_RESERVED);
    return kGoOn;
  }
  if (IsExtensionInUse(port, text)) {
    ShowCaution(port, IDS_EXTENSION_IN_USE);
    return kRefuse;
  }
  return kGoOn;
}

}  // namespace

bool IsExtensionInUse(PagePort& port, const char* extension) {
  if (SameExtension(extension, "QB5")) {
    return false;  // the caution about the product's own extension covers it
  }
  for (const char* reserved : kReservedExtensions) {
    if (SameExtension(extension, reserved)) {
      return true;
    }
  }
  char type[64] = {};
  if (port.LookUpFileType(extension, type, sizeof type) != FileTypeAnswer::kHasType) {
    return false;
  }
  type[10] = 0;  // only the first ten characters name the file type
  for (const char* runtimeType : kRuntimeFileTypes) {
    if (std::strcmp(type, runtimeType) == 0) {
      return false;
    }
  }
  return true;
}

int32_t HandleExtensionPage(PagePort& port, const PageEvent& event) {
  switch (event.kind) {
    case PageEventKind::kCreated: {
      PrepareNewPage(port);
      port.UseLabelFont(kExtensionLabel);
      port.LimitText(kExtensionField, kExtensionLength);
      if (Solution().extensionTyped[0] == 0) {
        char standard[8];
        LoadResourceString(IDS_DEFAULT_EXTENSION, standard, sizeof standard);
        SetSolutionExtension(standard);
      }
      break;
    }
    case PageEventKind::kActivated:
      port.SetText(kExtensionField, reinterpret_cast<const char*>(Solution().extensionTyped + 1));
      UpdateExtensionButtons(port);
      break;
    case PageEventKind::kCommand:
      if (event.control == kExtensionField && event.command != CommandKind::kLostFocus) {
        UpdateExtensionButtons(port);
      }
      break;
    case PageEventKind::kLeaving:
      return StoreExtension(port);
    case PageEventKind::kNextPressed:
      return kLocationPage;
    case PageEventKind::kBackPressed:
      return kRuntimePage;
    default:
      break;
  }
  return kGoOn;
}
