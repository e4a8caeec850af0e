/*
 * Works out a page's neighbours from the solution options at each call and stores nothing, so a
 * changed option counts from the next press.
 */
#include "wizard/page_order.h"

#include "solution/solution_state.h"
#include "wizard/page_events.h"

namespace {

bool NeedsPrimaryPage() {
  const SolutionDescription& s = Solution();
  return s.createRuntime != 0 || KioskMode() != 0 || s.customMenus != 0;
}

}  // namespace

int32_t PageAfter(int32_t page) {
  switch (page) {
    case kFilesPage:
      return NeedsPrimaryPage() ? kPrimaryPage : kLocationPage;
    case kPrimaryPage:
      return Solution().createRuntime != 0 ? kRuntimePage : kLocationPage;
    case kLocationPage:
      return kLocationPage;
    default:
      return page + 1;
  }
}

int32_t PageBefore(int32_t page) {
  switch (page) {
    case kWelcomePage:
      return kWelcomePage;
    case kLocationPage:
      // A runtime gives the order 202, 203, 204, 205, 206; kiosk mode alone gives 202, 203, 206.
      if (Solution().createRuntime != 0) {
        return kExtensionPage;
      }
      return NeedsPrimaryPage() ? kPrimaryPage : kFilesPage;
    default:
      return page - 1;
  }
}
