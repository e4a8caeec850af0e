#include <cstring>

#include "engine/vorm.h"
#include "shell/database_checks.h"
#include "shell/path_arguments.h"
#include "shell/startup.h"
#include "solution/file_list.h"
#include "solution/options_file.h"

namespace {

int32_t PathCount(const CommandLine& commandLine) {
  if (commandLine.arguments != nullptr) {
    return commandLine.argumentCount;
  }
  return CountPathArguments(commandLine.text);
}

// The i-th path (from 1): natively each argument is a text of one path.
void PathAt(const CommandLine& commandLine, int32_t i, char name[kPathBufferSize],
            char path[kPathBufferSize]) {
  if (commandLine.arguments != nullptr) {
    GetPathArgument(1, commandLine.arguments[i - 1], name, path);
    return;
  }
  GetPathArgument(i, commandLine.text, name, path);
}

}  // namespace

void TakeCommandLine(const CommandLine& commandLine) {
  char nonDatabase[kPathBufferSize] = {};
  const int32_t n = PathCount(commandLine);
  if (n <= 0) {
    return;  // the options file reader is not called either
  }
  SolutionDescription& s = Solution();
  EngineId id = 0;
  LocalGetNewId(&id);
  const int32_t room = n > INT16_MAX ? INT16_MAX : n;
  MemResize(s.entries, static_cast<uint32_t>(room) * sizeof(SolutionFileEntry));
  const int32_t capacity = static_cast<int32_t>(MemSize(s.entries) / sizeof(SolutionFileEntry));
  SolutionFileEntry* entries = LockEntries();
  int16_t taken = 0;
  for (int32_t i = 1; i <= n; ++i) {
    char name[kPathBufferSize];
    char path[kPathBufferSize];
    PathAt(commandLine, i, name, path);
    if (!CheckDatabaseFile(path)) {
      std::memcpy(nonDatabase, path, sizeof nonDatabase);  // a later one replaces it
      continue;
    }
    if (taken >= capacity) {
      break;  // the block could not grow to every argument
    }
    SolutionFileEntry* entry = &entries[taken++];
    MakeFileEntry(path, entry);
    OpenFileRecord scratch;
    // A database the engine cannot open stays in the list, and the arguments after it are
    // not looked at.
    if (id == 0 || LocalOpen(id, entry, &scratch, 1) != kNoErr) {
      break;
    }
    LocalClose(id);
  }
  UnlockEntries();
  if (id != 0) {
    LocalFreeId(id);
  }
  s.fileCount = taken;
  ResizeFileList(taken);
  SetPrimaryFile(0);
  ReadOptionsFile(nullptr, nonDatabase);
}
