#include <windows.h>

#include <cstdio>
#include <new>

#include "shell/headless/console_arguments.h"

namespace {

// The argument in the Windows character set in `text` (null when memory ran out); false
// when a character has no place in it. WC_NO_BEST_FIT_CHARS keeps the conversion from
// putting a look-alike in its place, so that `defaulted` tells of every such character. A
// system whose character set is UTF-8 holds every character, and its conversion takes
// neither that flag nor `defaulted`.
bool ToWindowsCharacters(const wchar_t* wide, char** text) {
  *text = nullptr;
  const UINT codePage = GetACP();
  const DWORD flags = codePage == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
  BOOL defaulted = FALSE;
  BOOL* askDefaulted = codePage == CP_UTF8 ? nullptr : &defaulted;
  const int size =
      WideCharToMultiByte(codePage, flags, wide, -1, nullptr, 0, nullptr, askDefaulted);
  if (size <= 0 || defaulted) {
    return false;
  }
  *text = new (std::nothrow) char[static_cast<size_t>(size)];
  if (*text != nullptr) {
    WideCharToMultiByte(codePage, flags, wide, -1, *text, size, nullptr, nullptr);
  }
  return true;
}

void ReportUnconvertible(int32_t index, const wchar_t* wide) {
  char shown[512] = {};
  WideCharToMultiByte(CP_ACP, 0, wide, -1, shown, sizeof shown - 1, nullptr, nullptr);
  std::fprintf(stderr,
               "zuzararur: argument %d (\"%s\") has a character that the Windows character "
               "set of this system (code page %u) cannot hold; the tool works in that "
               "character set and cannot take it\n",
               static_cast<int>(index + 1), shown, GetACP());
}

}  // namespace

ConsoleArguments::~ConsoleArguments() {
  for (int32_t i = 0; i < count_; ++i) {
    delete[] texts_[i];
  }
  delete[] texts_;
}

bool ConsoleArguments::Take(int32_t count, const wchar_t* const* wide) {
  texts_ = new (std::nothrow) char*[count > 0 ? count : 1];
  if (texts_ == nullptr) {
    std::fprintf(stderr, "zuzararur: not enough memory for the command line\n");
    return false;
  }
  bool usable = true;
  for (int32_t i = 0; i < count; ++i) {
    char* text = nullptr;
    if (!ToWindowsCharacters(wide[i], &text)) {
      ReportUnconvertible(i, wide[i]);
      usable = false;
      continue;
    }
    if (text == nullptr) {
      std::fprintf(stderr, "zuzararur: not enough memory for the command line\n");
      return false;
    }
    texts_[count_++] = text;
  }
  return usable;
}
