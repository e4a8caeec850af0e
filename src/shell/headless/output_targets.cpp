#include "shell/headless/output_targets.h"

#include <cstdint>
#include <cstring>

#include "engine/database_header.h"
#include "fslayer/paths.h"
#include "services/file_identity.h"
#include "services/full_path.h"

namespace {

// Where a current-layout file keeps block 2, and where its data begins inside a block.
constexpr long kBlockTwoOffset = 3 * 1024;
constexpr long kBlockHeaderSize = 14;

// A version entry: an empty key (0), then a value whose data begin with "VORM".
bool IsVersionEntry(const uint8_t* entry) {
  return entry[0] == 0x00 && std::memcmp(entry + 3, "VORM", 4) == 0;
}

// Something that exists and is neither a plain file nor a folder. (On Windows the devices have
// no file identity, so NUL named twice counts as one file.)
bool IsDeviceOrPipe(const char* path) {
  FileIdentity identity;
  return GetFileIdentity(path, &identity) && !IsPlainFile(path) && !OSIsDirectory(path);
}

struct Target {
  const char* flag;
  const char* path;
};

bool Refuse(std::FILE* errors, const Target& target, const char* reason) {
  std::fprintf(errors, "zuzararur: %s \"%s\" %s; nothing was started\n", target.flag, target.path,
               reason);
  return false;
}

bool CheckTarget(const HeadlessArguments& arguments, const Target& target, const Target& other,
                 std::FILE* errors) {
  for (int32_t i = 0; i < arguments.pathCount; ++i) {
    if (NamesOneFile(target.path, arguments.paths[i])) {
      std::fprintf(errors,
                   "zuzararur: %s \"%s\" names an input of this run, \"%s\": a log or report "
                   "never replaces an input; nothing was started\n",
                   target.flag, target.path, arguments.paths[i]);
      return false;
    }
  }
  // Both flags may name one device or pipe (/dev/null, /dev/stderr): neither overwrites
  // what the other wrote there. A plain file, or a name that would become one, they would.
  if (other.path != nullptr && NamesOneFile(target.path, other.path) &&
      !IsDeviceOrPipe(target.path)) {
    std::fprintf(errors,
                 "zuzararur: %s and %s name one file, \"%s\": each needs a file of its own; "
                 "nothing was started\n",
                 other.flag, target.flag, target.path);
    return false;
  }
  char full[kPathBufferSize];
  const char* path = MakeFullPath(target.path, full) ? full : target.path;
  const size_t length = std::strlen(path);
  if (OSIsDirectory(path) || (length > 0 && path[length - 1] == kPathSeparator)) {
    return Refuse(errors, target, "is a folder: it needs the name of a file");
  }
  if (IsDatabaseByHeader(path)) {
    return Refuse(errors, target, "is a database: a log or report never overwrites one");
  }
  return true;
}

}  // namespace

bool IsDatabaseByHeader(const char* path) {
  if (!IsPlainFile(path)) {
    return false;  // a pipe or a device is only ever written, never read here
  }
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) {
    return false;
  }
  uint8_t bytes[kBlockTwoOffset + kBlockHeaderSize + 8] = {};
  const size_t got = std::fread(bytes, 1, sizeof bytes, file);
  std::fclose(file);
  const bool header =
      got >= kHeaderVersionEntryOffset + 7 && IsVersionEntry(bytes + kHeaderVersionEntryOffset);
  const bool leaf =
      got == sizeof bytes && IsVersionEntry(bytes + kBlockTwoOffset + kBlockHeaderSize);
  return header || leaf;
}

bool CheckOutputTargets(const HeadlessArguments& arguments, std::FILE* errors) {
  const Target log = {"--log", arguments.logPath};
  const Target report = {"--report", arguments.reportPath};
  if (log.path != nullptr && !CheckTarget(arguments, log, report, errors)) {
    return false;
  }
  // The pair was compared with the log; the report needs no second comparison with it.
  return report.path == nullptr || CheckTarget(arguments, report, Target{"--log", nullptr}, errors);
}
