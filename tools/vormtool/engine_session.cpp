/*
 * Brackets a verb's work with engine start and stop, and turns a command-line path into the spec
 * that opening a database needs. A caller runs StartEngine first, then OpenDatabase, which builds
 * the spec, takes a new id and opens the file on it; StopEngine comes last. Start and open
 * failures are printed here, so callers only choose an exit code.
 */
#include "engine_session.h"

#include <cstdio>
#include <cstring>

#include "fslayer/char_tables.h"
#include "fslayer/file_ops.h"
#include "fslayer/result_codes.h"

bool StartEngine(const char* verb, int16_t ids) {
  OSInitSupport(nullptr, nullptr);
  if (!InitCachePart1() || !InitVORM(ids) || !InitCachePart2()) {
    std::fprintf(stderr, "vormtool %s: the engine could not start\n", verb);
    return false;
  }
  return true;
}

void StopEngine() {
  DisposeVORM();
  DisposeCache();
  OSStopSupport();
}

bool SpecForPath(const char* path, FileSpec* spec) {
  std::memset(spec, 0, sizeof *spec);
  const char* slash = std::strrchr(path, kPathSeparator);
#ifdef _WIN32
  const char* other = std::strrchr(path, '/');
  if (other != nullptr && (slash == nullptr || other > slash)) {
    slash = other;
  }
#endif
  const char* name = slash != nullptr ? slash + 1 : path;
  // Counts the separator too: "data/x.db" gives 5 here and a name of 4.
  const size_t directoryLength = static_cast<size_t>(name - path);
  const size_t nameLength = std::strlen(name);
  // The name's length must fit the one byte in front of it, and the directory must leave at least
  // one zero byte from the memset as its terminator.
  if (nameLength == 0 || nameLength > 255 || directoryLength >= sizeof spec->directory) {
    return false;
  }
  std::memcpy(spec->directory, path, directoryLength);
  spec->name[0] = static_cast<uint8_t>(nameLength);
  OSToEngineChars(name, spec->name + 1, static_cast<int32_t>(nameLength));
  return true;
}

std::string DescribeCode(int code) {
  const char* meaning = ResultCodeMeaning(code);
  return std::to_string(code) + " (" + (meaning != nullptr ? meaning : "unknown") + ")";
}

bool OpenDatabase(const char* verb, const char* path, uint8_t mode, FileSpec* spec,
                  OpenFileRecord* record, EngineId* id) {
  if (!SpecForPath(path, spec)) {
    std::fprintf(stderr, "vormtool %s: %s: not a file name\n", verb, path);
    return false;
  }
  LocalGetNewId(id);
  const OSErr err = LocalOpen(*id, spec, record, mode);
  if (err != kNoErr) {
    std::fprintf(stderr, "vormtool %s: %s: %s\n", verb, path, DescribeCode(err).c_str());
    LocalFreeId(*id);
    *id = 0;
    return false;
  }
  return true;
}
