// The stand-in runtime executable (resource 1). Started beside a solution's files, it reads
// the values stamped into it, loads its user library by the stamped name, opens the primary
// file through the engine and compares the options record stored there with its own. It
// prints what it found; the exit status is 0 when everything agrees and 1 otherwise.
// "--check" asks for exactly that; without it the runtime does the same, as it has no window.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "engine/vorm.h"
#include "fslayer/char_tables.h"
#include "stamped_values.h"
#include "user_library.h"

namespace {

// The key path [2, 77]: two one-byte components.
constexpr uint8_t kOptionsRecordKeyPath[] = {4, 1, 2, 1, 77};

size_t BoundedLength(const char* text, size_t size) {
  return strnlen(text, size);
}

bool ModuleFolder(char folder[MAX_PATH]) {
  const DWORD length = GetModuleFileNameA(nullptr, folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) {
    return false;
  }
  char* slash = std::strrchr(folder, '\\');
  if (slash == nullptr) {
    return false;
  }
  slash[1] = '\0';
  return true;
}

// The forms of each value must tell the same story: a runtime that was never stamped, or
// stamped only in part, fails here.
bool StampsAgree(const StampedValues& own) {
  const size_t nameLength = BoundedLength(own.solutionName, sizeof own.solutionName);
  char converted[kStampedNameSize] = {};
  const size_t heldLength = BoundedLength(own.solutionNameHeld, sizeof own.solutionNameHeld);
  OSToWindowsChars(own.solutionNameHeld, converted, static_cast<int32_t>(heldLength));
  bool agree =
      heldLength == nameLength && std::memcmp(converted, own.solutionName, nameLength) == 0;
  for (size_t unit = 0; unit < 31; ++unit) {
    const uint16_t character = unit < nameLength ? static_cast<uint8_t>(own.solutionName[unit]) : 0;
    const uint16_t blank = unit < nameLength ? character : uint16_t{' '};
    agree = agree && own.wideName[unit] == character && own.wideNameBlank[unit] == blank;
  }
  char library[16];
  std::snprintf(library, sizeof library, "QB_%.3s.DLL", own.extension + 1);
  agree = agree && std::strncmp(library, own.userLibrary, sizeof own.userLibrary) == 0;
  agree = agree && std::memcmp(own.extension, own.extensionLower, sizeof own.extension) == 0;
  for (size_t unit = 0; unit < 4; ++unit) {
    const auto character = static_cast<uint16_t>(static_cast<uint8_t>(own.extension[unit]));
    agree =
        agree && own.wideExtension[unit] == character && own.wideExtensionLower[unit] == character;
  }
  agree = agree && own.optionsRecord[0] == 89 && own.optionsRecord[kStampedPrimaryFlagOffset] == 0;
  std::printf("Stamps agree: %s\n", agree ? "yes" : "no");
  return agree;
}

bool CheckUserLibrary(const char* folder, const StampedValues& own) {
  char path[MAX_PATH];
  const int length =
      std::snprintf(path, sizeof path, "%s%.*s", folder,
                    static_cast<int>(BoundedLength(own.userLibrary, 10)), own.userLibrary);
  HMODULE library = length > 0 && length < MAX_PATH ? LoadLibraryA(path) : nullptr;
  if (library == nullptr) {
    std::printf("User library: %.10s not loaded\n", own.userLibrary);
    return false;
  }
  auto routine = reinterpret_cast<UserStampedValuesRoutine>(
      reinterpret_cast<void*>(GetProcAddress(library, ZUZ_USER_LIBRARY_EXPORT)));
  StampedValues theirs = {};
  if (routine != nullptr) {
    routine(&theirs);
  }
  const bool same = routine != nullptr && std::memcmp(&theirs, &own, sizeof own) == 0;
  std::printf("User library: loaded %.10s, its stamps %s\n", own.userLibrary,
              same ? "match" : "differ");
  FreeLibrary(library);
  return same;
}

// Reads [2, 77] of the primary file; 0 when found, else the open's code or -1.
int ReadStoredOptionsRecord(FileSpec* spec, uint8_t value[256]) {
  if (!InitCachePart1() || !InitVORM(4) || !InitCachePart2()) {
    return -1;
  }
  EngineId id = 0;
  LocalGetNewId(&id);
  OpenFileRecord file;
  int result = id == 0 ? -1 : LocalOpen(id, spec, &file, 1);
  if (result == 0) {
    result = LocalGet(id, kOptionsRecordKeyPath, value, nullptr) ? 0 : -1;
    LocalClose(id);
  }
  if (id != 0) {
    LocalFreeId(id);
  }
  DisposeVORM();
  DisposeCache();
  return result;
}

bool CheckPrimaryFile(const char* folder, const StampedValues& own) {
  FileSpec spec = {};
  const size_t nameLength = BoundedLength(own.primaryFile, sizeof own.primaryFile);
  spec.name[0] = static_cast<uint8_t>(nameLength);
  OSToEngineChars(own.primaryFile, spec.name + 1, static_cast<int32_t>(nameLength));
  std::snprintf(spec.directory, sizeof spec.directory, "%s", folder);
  OSInitSupport(nullptr, nullptr);
  uint8_t stored[256] = {};
  const int result = ReadStoredOptionsRecord(&spec, stored);
  OSStopSupport();
  if (result != 0) {
    std::printf("Primary file: %s, options record not read (%d)\n", own.primaryFile, result);
    return false;
  }
  // The primary file's copy differs from the runtime's in its primary flag only.
  int differsAt = -1;
  for (int offset = 0; offset < kStampedRecordSize && differsAt < 0; ++offset) {
    const uint8_t expected =
        offset == kStampedPrimaryFlagOffset ? uint8_t{1} : own.optionsRecord[offset];
    if (stored[offset] != expected) {
      differsAt = offset;
    }
  }
  if (differsAt >= 0) {
    std::printf("Primary file: %s, options record differs at offset %d\n", own.primaryFile,
                differsAt);
    return false;
  }
  std::printf("Primary file: %s, options record matches\n", own.primaryFile);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const bool check = argc > 1 && std::strcmp(argv[1], "--check") == 0;
  StampedValues own = {};
  ReadStampedValues(&own);
  std::printf("Solution name: %.31s\n", own.solutionName);
  std::printf("Extension: %.3s\n", own.extension + 1);
  char folder[MAX_PATH] = {};
  bool ok = ModuleFolder(folder);
  ok = StampsAgree(own) && ok;
  ok = CheckUserLibrary(folder, own) && ok;
  ok = CheckPrimaryFile(folder, own) && ok;
  std::printf("%s: %s\n", check ? "Check" : "Runtime", ok ? "ok" : "failed");
  return ok ? 0 : 1;
}
