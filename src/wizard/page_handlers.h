// One handler per page; HandlePageEvent dispatches to them by page number.
#pragma once

#include <cstdint>

#include "wizard/page_events.h"

int32_t HandleWelcomePage(PagePort& port, const PageEvent& event);
int32_t HandleCustomizePage(PagePort& port, const PageEvent& event);
int32_t HandleFilesPage(PagePort& port, const PageEvent& event);
int32_t HandlePrimaryPage(PagePort& port, const PageEvent& event);
int32_t HandleRuntimePage(PagePort& port, const PageEvent& event);
int32_t HandleExtensionPage(PagePort& port, const PageEvent& event);
int32_t HandleLocationPage(PagePort& port, const PageEvent& event);

// What every page does when it is created: the process's fonts, and its title in the
// title font.
void PrepareNewPage(PagePort& port);

// Primary file page operations, also used by tests.
void LoadScriptLists(PagePort& port);
void UpdatePrimaryOptions(PagePort& port);
// Extension page: true when the extension must not be used.
[[nodiscard]] bool IsExtensionInUse(PagePort& port, const char* extension);
// Location page.
void UpdateLocationPageButtons(PagePort& port);
[[nodiscard]] bool BrowseForLocation(PagePort& port, char location[kPathBufferSize]);
