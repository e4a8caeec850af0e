/*
 * Brings the engine up once per process and turns fuzz inputs into a database file on disk.
 * StartFuzzEngine has to succeed first, since it fills the shared spec from which WriteFuzzFile
 * builds its path.
 */
#include "fuzz_setup.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/vorm.h"
#include "fslayer/counted_string.h"

FileSpec& FuzzFileSpec() {
  static FileSpec spec;
  return spec;
}

bool StartFuzzEngine(const char* label) {
  // The static's initializer runs once, so a later call's label is ignored and a failed start is
  // not retried.
  static bool started = [label] {
    OSInitSupport(nullptr, nullptr);
    if (!InitCachePart1() || !InitVORM(200) || !InitCachePart2()) {
      return false;
    }
    std::string dir = std::filesystem::temp_directory_path().string();
    if (dir.empty() || dir.back() != kPathSeparator) {
      dir += kPathSeparator;
    }
    // The process id keeps fuzzers running in parallel off each other's file.
    const std::string name = std::string("zuz-") + label + "-" + std::to_string(getpid()) + ".qb5";
    OSSetStr(FuzzFileSpec().name, name.c_str());
    std::snprintf(FuzzFileSpec().directory, sizeof FuzzFileSpec().directory, "%s", dir.c_str());
    return true;
  }();
  return started;
}

bool WriteFuzzFile(const uint8_t* data, size_t size) {
  char path[kPathBufferSize];
  if (!OSBuildPath(&FuzzFileSpec(), path)) {
    return false;
  }
  std::FILE* f = std::fopen(path, "wb");
  if (f == nullptr) {
    return false;
  }
  const bool written = std::fwrite(data, 1, size, f) == size;
  // Closing comes first so that a short write still releases the file; a failed final flush also
  // counts.
  return std::fclose(f) == 0 && written;
}

fixture::Bytes DatabaseOfInput(const uint8_t* data, size_t size) {
  fixture::Bytes file;
  if ((data[0] & 1) == 0) {
    file = fixture::HeaderImage(fixture::kTestNotice);
  }
  // The choosing byte is dropped: a one-byte input gives the bare header if even, an empty file if
  // odd.
  file.insert(file.end(), data + 1, data + size);
  return file;
}
