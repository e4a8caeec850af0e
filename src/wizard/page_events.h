// The wizard's pages (zuz_wizard), free of the platform: they use the builder and the
// libraries below it (solution description, log, services, string table, engine, file layer).
//
// The events every page receives and the one entry point that hands them to the page's
// logic. The platform turns its notifications into these and stops there.
#pragma once

#include <cstdint>

#include "resources/resource.h"
#include "wizard/page_port.h"

// A page is known by its dialog's resource id, so that the pages, the property sheet that
// shows them and the resource script agree by construction.
enum : int32_t {
  kWelcomePage = IDD_WELCOME_PAGE,
  kCustomizePage = IDD_CUSTOMIZE_PAGE,
  kFilesPage = IDD_FILES_PAGE,
  kPrimaryPage = IDD_PRIMARY_PAGE,
  kRuntimePage = IDD_RUNTIME_PAGE,
  kExtensionPage = IDD_EXTENSION_PAGE,
  kLocationPage = IDD_LOCATION_PAGE,
};
inline constexpr int32_t kFirstPage = kWelcomePage;
inline constexpr int32_t kPageCount = 7;
// The ids follow each other in the order the wizard shows the pages: the property sheet
// makes page kFirstPage + i as its i-th, and the page order steps to a neighbour by one.
static_assert(kCustomizePage == kWelcomePage + 1 && kFilesPage == kCustomizePage + 1 &&
              kPrimaryPage == kFilesPage + 1 && kRuntimePage == kPrimaryPage + 1 &&
              kExtensionPage == kRuntimePage + 1 && kLocationPage == kExtensionPage + 1 &&
              kLocationPage == kFirstPage + kPageCount - 1);

enum class PageEventKind : uint8_t {
  kCreated,
  kActivated,
  kLeaving,
  kNextPressed,
  kBackPressed,
  kFinishPressed,
  kCommand,
  kFilesDropped,
};

// What a command notification was, as far as the pages care.
enum class CommandKind : uint8_t {
  kClicked,      // a button or check box
  kTextChanged,  // an edit field's text changed
  kSelectionChanged,
  kDoubleClicked,
  kLostFocus,  // an edit field lost the keyboard focus
  kOther,
};

struct PageEvent {
  PageEventKind kind = PageEventKind::kCreated;
  int32_t control = 0;  // kCommand
  CommandKind command = CommandKind::kOther;
  const char* const* paths = nullptr;  // kFilesDropped: full paths, Windows set
  int32_t pathCount = 0;
};

// Answers. Leaving and Finish: 0 goes on, kRefuse keeps the page. Next and Back: 0 lets the
// wizard take the neighbouring page, kRefuse stays, a page number goes there.
inline constexpr int32_t kGoOn = 0;
inline constexpr int32_t kRefuse = 1;
inline constexpr int32_t kStayOnPage = -1;

int32_t HandlePageEvent(int32_t page, PagePort& port, const PageEvent& event);
