// The wizard's pages (zuz_wizard), free of the platform: they use the builder and the
// libraries below it (solution description, log, services, string table, engine, file layer).
//
// The events every page receives and the one entry point that hands them to the page's
// logic. The platform turns its notifications into these and stops there.
#pragma once

#include <cstdint>

#include "wizard/page_port.h"

enum : int32_t {
  kWelcomePage = 200,
  kCustomizePage = 201,
  kFilesPage = 202,
  kPrimaryPage = 203,
  kRuntimePage = 204,
  kExtensionPage = 205,
  kLocationPage = 206,
};
inline constexpr int32_t kFirstPage = kWelcomePage;
inline constexpr int32_t kPageCount = 7;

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
