// vormtool dump FILE: the whole key space as an indented tree. A directory is a line with
// its key and "/", its entries two blanks further in; a value is its key, "=", its bytes in
// hex and, in quotes, as text (bytes outside printable ASCII shown as "."). Keys are written
// in the PATH syntax of `get`.
#include <cstdio>
#include <string>

#include "engine/vorm.h"
#include "engine_session.h"
#include "fslayer/file_ops.h"
#include "key_path_syntax.h"
#include "verbs.h"

namespace {

// Directories nest at most as deep as a 127-byte path allows.
constexpr int kDeepest = 64;

std::string PrintableText(const uint8_t* bytes, int32_t count) {
  std::string out;
  for (int32_t i = 0; i < count; ++i) {
    out += bytes[i] >= 0x20 && bytes[i] < 0x7F ? static_cast<char>(bytes[i]) : '.';
  }
  return out;
}

void DumpDirectory(EngineId id, int depth) {
  uint8_t key[65];
  uint8_t value[1024];
  int32_t length = 0;
  while (LocalNext(id, key, value, &length)) {
    const std::string indent(static_cast<size_t>(depth) * 2, ' ');
    const std::string name = FormatComponent(key + 2, key[1]);
    if (length == 0 && value[0] == 2) {
      std::printf("%s%s/\n", indent.c_str(), name.c_str());
      if (depth + 1 >= kDeepest) {
        continue;
      }
      EngineId inner = 0;
      LocalGetNewId(&inner);
      if (inner == 0) {
        continue;
      }
      LocalSetPtr(id, inner);
      DumpDirectory(inner, depth + 1);
      LocalFreeId(inner);
    } else {
      std::printf("%s%s = %s \"%s\"\n", indent.c_str(), name.c_str(),
                  HexText(value, static_cast<size_t>(length)).c_str(),
                  PrintableText(value, length).c_str());
    }
  }
}

int RunDump(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vormtool dump FILE\n");
    return kExitUnusable;
  }
  if (!StartEngine("dump", kDeepest + 2)) {
    return kExitUnusable;
  }
  FileSpec spec;
  OpenFileRecord record;
  EngineId id = 0;
  int exitCode = kExitUnusable;
  if (OpenDatabase("dump", argv[1], kOpenReadOnly, &spec, &record, &id)) {
    DumpDirectory(id, 0);
    exitCode = kExitOk;
    if (LocalIsDamaged(id)) {
      std::fprintf(stderr, "vormtool dump: %s: the database is damaged; the dump is incomplete\n",
                   argv[1]);
      exitCode = kExitUnusable;
    }
    LocalFreeId(id);
  }
  StopEngine();
  return exitCode;
}

}  // namespace

ZUZ_VERB("dump", "FILE   the whole key space as an indented tree", RunDump);
