// The open-file dialog with the program's filter, and the shell's folder browser.
#include <windows.h>

#include <commdlg.h>
#include <shlobj.h>

#include <cstring>

#include "resources/resource.h"
#include "resources/strings.h"
#include "wizard/win32/dialog_port_win32.h"

namespace {

// The filter resource: pairs of description and pattern, each text ended by a zero byte.
// Copied into a buffer that always ends with two zero bytes, whatever the resource holds.
void LoadFileFilter(char* filter, size_t capacity) {
  // Zeroing first means a missing resource leaves an empty filter, and a short one is still
  // followed by zero bytes.
  std::memset(filter, 0, capacity);
  HMODULE module = GetModuleHandleA(nullptr);
  HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(IDR_FILE_FILTER), "FILTERLIST");
  HGLOBAL loaded = found != nullptr ? LoadResource(module, found) : nullptr;
  const void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
  if (bytes == nullptr) {
    return;
  }
  size_t size = SizeofResource(module, found);
  // The last two bytes stay zero to end the list: of the caller's 256 bytes at most 254 are
  // filled. `capacity` must be at least 2, or the subtraction wraps.
  if (size > capacity - 2) {
    size = capacity - 2;
  }
  std::memcpy(filter, bytes, size);
}

int CALLBACK SelectCurrentDirectory(HWND browser, UINT message, LPARAM, LPARAM) {
  // The browser can take a selection only once it is initialised. TRUE tells it that the last
  // argument is a path string, not an item list.
  if (message == BFFM_INITIALIZED) {
    char current[MAX_PATH] = {};
    if (GetCurrentDirectoryA(sizeof current, current) > 0) {
      SendMessageA(browser, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(current));
    }
  }
  return 0;
}

}  // namespace

bool ShowOpenFileDialog(HWND owner, char path[kPathBufferSize]) {
  char filter[256];
  LoadFileFilter(filter, sizeof filter);
  char title[64];
  LoadResourceString(IDS_ADD_FILE_TITLE, title, sizeof title);
  // The dialog reads this buffer for a name to show at first, so it must be a valid string; empty
  // shows none.
  path[0] = 0;
  OPENFILENAMEA dialog = {};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = filter;
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = path;
  dialog.nMaxFile = kPathBufferSize;
  dialog.lpstrTitle = title;
  dialog.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
  // Zero covers a cancel as well as a failure, so the caller sees both as no file chosen.
  return GetOpenFileNameA(&dialog) != 0;
}

bool ShowFolderBrowser(HWND owner, char path[kPathBufferSize]) {
  BROWSEINFOA browse = {};
  browse.hwndOwner = owner;
  browse.ulFlags = BIF_RETURNONLYFSDIRS;
  browse.lpfn = SelectCurrentDirectory;
  LPITEMIDLIST chosen = SHBrowseForFolderA(&browse);
  if (chosen == nullptr) {
    return false;
  }
  const bool found = SHGetPathFromIDListA(chosen, path) != 0;
  IMalloc* allocator = nullptr;
  // The shell allocated the item list and leaves it to the caller to free with the shell's
  // allocator, after the path has been read from it.
  if (SUCCEEDED(SHGetMalloc(&allocator))) {
    allocator->Free(chosen);
    allocator->Release();
  }
  return found;
}
