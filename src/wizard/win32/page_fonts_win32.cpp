// The two fonts every page shares, one of each for the process: made from the font of the
// first page that opens and deleted at shutdown.
#include <windows.h>

#include "wizard/win32/wizard_window.h"

namespace {

struct PageFonts {
  HFONT title = nullptr;
  HFONT label = nullptr;
};

PageFonts& Fonts() {
  static PageFonts fonts;
  return fonts;
}

}  // namespace

void CreatePageFonts(void* page) {
  PageFonts& fonts = Fonts();
  if (fonts.title != nullptr && fonts.label != nullptr) {
    return;
  }
  HFONT pageFont = reinterpret_cast<HFONT>(SendMessageA(static_cast<HWND>(page), WM_GETFONT, 0, 0));
  LOGFONTA description = {};
  if (pageFont == nullptr ||
      GetObjectA(pageFont, sizeof description, &description) != sizeof description) {
    GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof description, &description);
  }
  description.lfWeight = FW_BOLD;
  fonts.label = CreateFontIndirectA(&description);
  description.lfHeight = 18;
  description.lfWidth = 0;
  description.lfWeight = FW_HEAVY;
  fonts.title = CreateFontIndirectA(&description);
}

void DeletePageFonts() {
  PageFonts& fonts = Fonts();
  if (fonts.title != nullptr) {
    DeleteObject(fonts.title);
  }
  if (fonts.label != nullptr) {
    DeleteObject(fonts.label);
  }
  fonts = PageFonts{};
}

void* TitleFont() {
  return Fonts().title;
}
void* LabelFont() {
  return Fonts().label;
}
