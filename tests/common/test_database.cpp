/*
 * Builds a database through the engine, then patches its version text in the raw file. The engine
 * must be running before MakeTestDatabase is called, and the new file is closed before its bytes
 * are touched. Script ids and names go in as counted values under counted key paths.
 */
#include "common/test_database.h"

#include <cstdio>

#include "common/file_bytes.h"
#include "engine/vorm.h"
#include "fslayer/counted_string.h"

namespace {

// A new file names the version "Pro 3.0" in its header's own small database, at this offset.
constexpr size_t kVersionOffset = 542;

const uint8_t* Bytes(const std::string& s) {
  return reinterpret_cast<const uint8_t*>(s.data());
}

}  // namespace

bool StartTestEngine(int16_t ids) {
  return InitCachePart1() && InitVORM(ids) && InitCachePart2();
}

void StopTestEngine() {
  DisposeVORM();
  DisposeCache();
}

std::string MakeTestDatabase(const std::string& folder, const std::string& name,
                             const std::string& version, const std::vector<TestScript>& scripts) {
  FileSpec spec = {};
  OSSetStr(spec.name, name.c_str());
  std::snprintf(spec.directory, sizeof spec.directory, "%s", folder.c_str());
  EngineId id = 0;
  LocalGetNewId(&id);
  OpenFileRecord record;
  if (LocalCreate(id, &spec, &record) != kNoErr) {
    LocalFreeId(id);
    return "cannot create " + folder + name;
  }
  for (size_t i = 0; i < scripts.size(); ++i) {
    const std::string& raw = scripts[i].id;
    // Two counts precede the id: "AB" becomes 3, 2, 'A', 'B', the value's length and then the
    // component's.
    const std::string scriptId =
        std::string(1, static_cast<char>(raw.size() + 1)) + static_cast<char>(raw.size()) + raw;
    // [17, 3, i + 1] = the id; [17, 5] + id + [1] = the name.
    const std::string listKey = {4 + 2, 1, 17, 1, 3, 1, static_cast<char>(i + 1)};
    LocalPut(id, Bytes(listKey), Bytes(scriptId), nullptr);
    // Dropping the outer count leaves a ready key component. For "AB" the key is 10 bytes long, so
    // its first byte becomes 9.
    std::string nameKey = std::string{0, 1, 17, 1, 5} + scriptId.substr(1) + std::string{1, 1};
    nameKey[0] = static_cast<char>(nameKey.size() - 1);
    const std::string counted = static_cast<char>(scripts[i].name.size()) + scripts[i].name;
    LocalPut(id, Bytes(nameKey), Bytes(counted), nullptr);
  }
  LocalClose(id);
  LocalFreeId(id);
  const std::string path = folder + name;
  std::string bytes = ReadWholeFile(path);
  if (bytes.size() < kVersionOffset + 7 || bytes.compare(kVersionOffset, 7, "Pro 3.0") != 0) {
    return path + " does not name Pro 3.0 where a new file does";
  }
  // The version needs at least 7 characters: a shorter one would shift every byte after it.
  bytes.replace(kVersionOffset, 7, version.substr(0, 7));
  if (!WriteWholeFile(path, bytes)) {
    return "cannot write " + path;
  }
  return "";
}
