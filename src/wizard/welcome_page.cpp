// Welcome page (IDD_WELCOME_PAGE): its one choice, skipping itself on later starts, is the tool's
// only kept setting.
#include "resources/resource.h"
#include "services/settings.h"
#include "services/shell_state.h"
#include "wizard/page_handlers.h"

namespace {
constexpr int32_t kSkipWelcomeBox = IDC_CHECK_1;
}

int32_t HandleWelcomePage(PagePort& port, const PageEvent& event) {
  switch (event.kind) {
    case PageEventKind::kCreated:
      PrepareNewPage(port);
      break;
    case PageEventKind::kActivated:
      port.SetChecked(kSkipWelcomeBox, Shell().welcome == 0);
      port.SetWizardButtons(WizardButtons::kNextOnly);
      break;
    case PageEventKind::kLeaving:
      Shell().welcome = port.IsChecked(kSkipWelcomeBox) ? 0 : 1;
      // A setting that cannot be written is not reported: the next start simply opens as
      // the stored value (or its absence) says.
      (void)WriteSettingDword("ShowWelcome", Shell().welcome);  // not reported, as said above
      break;
    case PageEventKind::kNextPressed:
      return kCustomizePage;
    default:
      break;
  }
  return kGoOn;
}
