/*
 * Makes small database files through the engine and reads files back as bytes. StartSampleEngine
 * has to succeed before MakeSampleDatabase is called, and StopSampleEngine ends the session. The
 * database is created and filled by engine calls, then its version text is patched through stdio.
 */
#include "sample_files_win32.h"

#include <windows.h>

#include <cstdio>

#include "engine/vorm.h"
#include "fslayer/counted_string.h"
#include "fslayer/file_ops.h"

namespace {

// A new database names "Pro 3.0" in its header's own small database, at this offset.
constexpr size_t kVersionOffset = 542;

const uint8_t* Bytes(const std::string& s) {
  return reinterpret_cast<const uint8_t*>(s.data());
}

}  // namespace

bool StartSampleEngine() {
  OSInitSupport(nullptr, nullptr);
  // Each stage runs only if the one before it succeeded.
  return InitCachePart1() && InitVORM(200) && InitCachePart2();
}

void StopSampleEngine() {
  DisposeVORM();
  DisposeCache();
  OSStopSupport();
}

// Gives an empty string both for an empty file and for one that cannot be opened.
std::string ReadWholeFile(const std::string& path) {
  std::string bytes;
  FILE* in = std::fopen(path.c_str(), "rb");
  if (in == nullptr) {
    return bytes;
  }
  char block[4096];
  size_t got = 0;
  while ((got = std::fread(block, 1, sizeof block, in)) > 0) {
    bytes.append(block, got);
  }
  std::fclose(in);
  return bytes;
}

bool MakeSampleDatabase(const std::string& folder, const std::string& name,
                        const std::vector<std::pair<char, std::string>>& scripts) {
  FileSpec spec = {};
  OSSetStr(spec.name, name.c_str());
  std::snprintf(spec.directory, sizeof spec.directory, "%s", folder.c_str());
  EngineId id = 0;
  LocalGetNewId(&id);
  OpenFileRecord record;
  if (LocalCreate(id, &spec, &record) != kNoErr) {
    LocalFreeId(id);
    return false;
  }
  for (size_t i = 0; i < scripts.size(); ++i) {
    // Each of these strings starts with the count of the bytes after it, here 2.
    const std::string scriptId = {2, 1, scripts[i].first};
    // The last byte is the position counted from one, so the third script gets 3.
    const std::string listKey = {6, 1, 17, 1, 3, 1, static_cast<char>(i + 1)};
    LocalPut(id, Bytes(listKey), Bytes(scriptId), nullptr);
    const std::string nameKey = {8, 1, 17, 1, 5, 1, scripts[i].first, 1, 1};
    const std::string counted = static_cast<char>(scripts[i].second.size()) + scripts[i].second;
    LocalPut(id, Bytes(nameKey), Bytes(counted), nullptr);
  }
  LocalFreeId(id);
  // No separator is added, so `folder` must end with one.
  const std::string path = folder + name;
  std::string bytes = ReadWholeFile(path);
  // The size is tested first because compare throws when the offset lies past the end.
  if (bytes.size() < kVersionOffset + 7 || bytes.compare(kVersionOffset, 7, "Pro 3.0") != 0) {
    return false;
  }
  // Both texts have seven bytes, so nothing after them moves.
  bytes.replace(kVersionOffset, 7, "Pro 5.0");
  FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) {
    return false;
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  return std::fclose(out) == 0 && written;
}
