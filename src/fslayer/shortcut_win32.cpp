// Shortcut files through the shell link object. The caller has initialised the component
// library (CoInitialize) on this thread.
#include <objbase.h>
#include <objidl.h>
#include <shlguid.h>
#include <shlobj.h>
#include <windows.h>

#include <cstring>

#include "fslayer/paths.h"

namespace {

bool ReadLinkTarget(IShellLinkA* link, IPersistFile* file, void* window, const char* linkPath,
                    char target[MAX_PATH], WIN32_FIND_DATAA* found) {
  WCHAR widePath[MAX_PATH];
  // The length -1 converts the terminating zero as well; a path that does not fit in MAX_PATH wide
  // characters gives 0 and ends the attempt.
  if (MultiByteToWideChar(CP_ACP, 0, linkPath, -1, widePath, MAX_PATH) == 0) {
    return false;
  }
  // The order matters: both pointers are interfaces of one shell link object, so Load fills what
  // Resolve and GetPath then work on.
  return SUCCEEDED(file->Load(widePath, STGM_READ)) &&
         SUCCEEDED(link->Resolve(static_cast<HWND>(window), SLR_ANY_MATCH)) &&
         SUCCEEDED(link->GetPath(target, MAX_PATH, found, 0));
}

}  // namespace

bool ResolveLinkFile(void* window, const char* linkPath, char result[kPathBufferSize],
                     bool directoriesAllowed) {
  // Every failure below leaves an empty result.
  result[0] = 0;
  if (GetFileAttributesA(linkPath) == INVALID_FILE_ATTRIBUTES) {
    return false;
  }
  IShellLinkA* link = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                              reinterpret_cast<void**>(&link)))) {
    return false;
  }
  IPersistFile* file = nullptr;
  if (FAILED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
    link->Release();
    return false;
  }
  char target[MAX_PATH] = {};
  WIN32_FIND_DATAA found = {};
  // GetPath can succeed without a file system path, for a link to a virtual item; the empty
  // cFileName rules that out.
  bool resolved = ReadLinkTarget(link, file, window, linkPath, target, &found) &&
                  found.cFileName[0] != 0 &&
                  (directoriesAllowed || !(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY));
  if (resolved) {
    std::memcpy(result, target, std::strlen(target) + 1);
  }
  // Each interface holds its own reference, so both are released, whether or not the link
  // resolved.
  file->Release();
  link->Release();
  return resolved;
}
