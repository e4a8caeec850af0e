/*
 * Makes temporary folders and shell links for the tests with Win32 and COM calls. The links need
 * COM running on the calling thread, so a global test environment starts it before the first test
 * and ends it after the last.
 */
#include <objbase.h>
#include <objidl.h>
#include <shlguid.h>
#include <shlobj.h>
#include <windows.h>

#include <gtest/gtest.h>

#include "test_folder.h"

namespace {

// The layer assumes its caller initialised the component library; the test binary does
// it once for its one thread.
class ComponentLibrary : public ::testing::Environment {
 public:
  void SetUp() override { CoInitialize(nullptr); }
  void TearDown() override { CoUninitialize(); }
};

// This runs during static initialisation, before the tests start. Googletest takes ownership of
// the object, so it must not be deleted here.
[[maybe_unused]] ::testing::Environment* const kComponentLibrary =
    ::testing::AddGlobalTestEnvironment(new ComponentLibrary);

}  // namespace

std::string MakeTempFolder() {
  char base[MAX_PATH + 1];
  const DWORD length = GetTempPathA(sizeof base, base);
  // A length beyond the buffer is the size that would be needed, and the buffer then holds no
  // usable path.
  if (length == 0 || length > MAX_PATH) {
    return {};
  }
  std::string folder(base, length);
  if (folder.back() != '\\') {
    folder += '\\';
  }
  const std::string stem = folder + "zuzfs-" + std::to_string(GetCurrentProcessId()) + "-";
  for (unsigned attempt = 0; attempt < 1000; ++attempt) {
    const std::string candidate = stem + std::to_string(GetTickCount() % 100000 + attempt);
    // Creating the folder fails if the name is taken, so success also proves that the folder is
    // new. Otherwise the next number is tried.
    if (CreateDirectoryA(candidate.c_str(), nullptr)) {
      return candidate;
    }
  }
  return {};
}

bool MakeShortcut(const std::string& linkPath, const std::string& target) {
  IShellLinkA* link = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                              reinterpret_cast<void**>(&link)))) {
    return false;
  }
  IPersistFile* file = nullptr;
  bool saved = false;
  if (SUCCEEDED(link->SetPath(target.c_str())) &&
      SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
    WCHAR widePath[MAX_PATH];
    // Save takes a wide path. The conversion gives 0 when the path does not fit, and Save is then
    // not called.
    saved = MultiByteToWideChar(CP_ACP, 0, linkPath.c_str(), -1, widePath, MAX_PATH) != 0 &&
            SUCCEEDED(file->Save(widePath, TRUE));
    file->Release();
  }
  link->Release();
  return saved;
}
