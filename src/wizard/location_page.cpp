// Location page (IDD_LOCATION_PAGE): where the solution folder is made. Finish writes the
// options file and runs the build; a failed build brings the wizard back on this page.
#include <cstring>

#include "builder/driver/build_driver.h"
#include "fslayer/paths.h"
#include "resources/resource.h"
#include "resources/strings.h"
#include "solution/file_list.h"
#include "solution/options_file.h"
#include "solution/solution_name.h"
#include "solution/solution_state.h"
#include "wizard/name_text.h"
#include "wizard/page_build.h"
#include "wizard/page_handlers.h"
#include "wizard/page_order.h"

namespace {

constexpr int32_t kLocationLabel = IDC_TEXT_2;
constexpr int32_t kFolderNote = IDC_TEXT_3;
constexpr int32_t kLocationField = IDC_EDIT_1;
constexpr int32_t kBrowseButton = IDC_BUTTON_1;

// The location as a folder path ending with a separator; cut so that the separator still
// fits the 259 characters of a path.
void SetLocation(const char* text) {
  char* directory = Solution().location.directory;
  std::memset(directory, 0, kPathBufferSize);
  const size_t length = std::strlen(text);
  std::memcpy(directory, text, length < kPathBufferSize - 2 ? length : kPathBufferSize - 2);
  OSAddBackslash(directory);
}

void StoreLocation(PagePort& port) {
  char text[kPathBufferSize];
  port.GetText(kLocationField, text, sizeof text);
  SetLocation(text);
}

void ShowLocation(PagePort& port) {
  SetPrimaryFile(Solution().primaryIndex);
  char name[256];
  CountedToWindowsText(Solution().solutionName, name);
  const char* values[] = {name};
  char note[512];
  FormatResourceString(IDS_NEW_FOLDER_NOTE, note, sizeof note, values, 1);
  port.SetText(kFolderNote, note);
  port.SetText(kLocationField, Solution().location.directory);
  UpdateLocationPageButtons(port);
}

int32_t FinishFromPage(PagePort& port) {
  StoreLocation(port);
  if (Solution().autoBuild == 0) {
    WriteOptionsFile();
  }
  const PageBuild build(port);
  if (FinishSolution(port.Owner()) == kFinishBuilt) {
    return kGoOn;  // the build has posted the quit message; the program ends
  }
  // The build keeps the folder it made (and removed again) to itself: the wizard comes back
  // with the location the user chose, so that Finish can simply be pressed again instead of
  // staying disabled over a folder that no longer exists.
  // A pending Escape press would otherwise reach the page that comes back.
  (void)CancelRequested();  // asked only to clear a pending press
  port.SelectPage(kLocationPage);
  port.ShowWizard();
  return kRefuse;
}

}  // namespace

void UpdateLocationPageButtons(PagePort& port) {
  char text[512];
  port.GetText(kLocationField, text, sizeof text);
  port.SetWizardButtons(text[0] != 0 && OSIsDirectory(text) ? WizardButtons::kBackFinish
                                                            : WizardButtons::kBackDisabledFinish);
}

bool BrowseForLocation(PagePort& port, char location[kPathBufferSize]) {
  char chosen[kPathBufferSize] = {};
  if (!port.AskFolder(chosen) || chosen[0] == 0) {
    return false;
  }
  chosen[kPathBufferSize - 2] = 0;
  OSAddBackslash(chosen);
  std::memcpy(location, chosen, kPathBufferSize);
  return true;
}

int32_t HandleLocationPage(PagePort& port, const PageEvent& event) {
  switch (event.kind) {
    case PageEventKind::kCreated:
      PrepareNewPage(port);
      port.UseLabelFont(kLocationLabel);
      if (Solution().nameEdited == 0) {
        UpdateSolutionName();
      }
      break;
    case PageEventKind::kActivated:
      ShowLocation(port);
      break;
    case PageEventKind::kCommand:
      if (event.control == kBrowseButton) {
        if (BrowseForLocation(port, Solution().location.directory)) {
          port.SetText(kLocationField, Solution().location.directory);
        }
        UpdateLocationPageButtons(port);
      } else if (event.command != CommandKind::kLostFocus) {
        UpdateLocationPageButtons(port);
      }
      break;
    case PageEventKind::kLeaving:
      StoreLocation(port);
      break;
    case PageEventKind::kBackPressed:
      return PageBefore(kLocationPage);
    case PageEventKind::kFinishPressed:
      return FinishFromPage(port);
    default:
      break;
  }
  return kGoOn;
}
