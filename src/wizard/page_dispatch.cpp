/*
 * Routes each event to the handler of the page it names and passes that handler's answer back
 * unchanged. A number that names no page gets kGoOn.
 */
#include "resources/resource.h"
#include "wizard/page_handlers.h"

void PrepareNewPage(PagePort& port) {
  // The fonts have to exist before the title can take one.
  port.CreatePageFonts();
  port.UseTitleFont(IDC_PAGE_TITLE);
}

int32_t HandlePageEvent(int32_t page, PagePort& port, const PageEvent& event) {
  switch (page) {
    case kWelcomePage:
      return HandleWelcomePage(port, event);
    case kCustomizePage:
      return HandleCustomizePage(port, event);
    case kFilesPage:
      return HandleFilesPage(port, event);
    case kPrimaryPage:
      return HandlePrimaryPage(port, event);
    case kRuntimePage:
      return HandleRuntimePage(port, event);
    case kExtensionPage:
      return HandleExtensionPage(port, event);
    case kLocationPage:
      return HandleLocationPage(port, event);
    default:
      return kGoOn;
  }
}
