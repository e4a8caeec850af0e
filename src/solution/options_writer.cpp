#include <cstring>

#include "fslayer/char_tables.h"
#include "fslayer/file_ops.h"
#include "services/program_folder.h"
#include "solution/file_list.h"
#include "solution/options_file.h"
#include "solution/solution_state.h"

namespace {

// One line: key, "=", value, CR LF. A failed write is not reported; the next line is
// still attempted.
void WriteLine(OSHandle file, const char* key, const char* value, size_t valueLength) {
  char line[2048];
  const size_t keyLength = std::strlen(key);
  if (keyLength + 1 + valueLength + 2 > sizeof line) {
    valueLength = sizeof line - keyLength - 3;
  }
  size_t used = 0;
  std::memcpy(line, key, keyLength);
  used += keyLength;
  line[used++] = '=';
  std::memcpy(line + used, value, valueLength);
  used += valueLength;
  line[used++] = '\r';
  line[used++] = '\n';
  (void)OSWrite(file, line, static_cast<int32_t>(used), -1);  // silent: see above
}

void WriteText(OSHandle file, const char* key, const char* value) {
  WriteLine(file, key, value, std::strlen(value));
}

// A counted string held in the engine character set, written in the Windows one.
void WriteEngineName(OSHandle file, const char* key, const uint8_t* counted) {
  // The length byte allows at most 255 characters, and the length is passed on separately, so no
  // final zero is needed.
  char text[256];
  OSToWindowsChars(counted + 1, text, counted[0]);
  WriteLine(file, key, text, counted[0]);
}

// The bytes go out unconverted, so this is for fields already in the Windows character set; engine
// names need WriteEngineName.
void WriteCounted(OSHandle file, const char* key, const uint8_t* counted) {
  WriteLine(file, key, reinterpret_cast<const char*>(counted + 1), counted[0]);
}

void WriteFlag(OSHandle file, const char* key, uint8_t on) {
  WriteText(file, key, on ? "1" : "0");
}

// The full path of an entry: its directory, then its name in the Windows character set.
void WriteFilePath(OSHandle file, const char* key, const SolutionFileEntry& entry) {
  // Room for a full directory field and the longest counted name. Nothing is put between the two,
  // so the directory has to bring its own closing separator.
  char path[kPathBufferSize + 256];
  const size_t directoryLength = strnlen(entry.directory, sizeof entry.directory);
  std::memcpy(path, entry.directory, directoryLength);
  OSToWindowsChars(entry.name + 1, path + directoryLength, entry.name[0]);
  WriteLine(file, key, path, directoryLength + entry.name[0]);
}

void WriteFileLines(OSHandle file) {
  const SolutionDescription& s = Solution();
  // An empty list still gets its "Primary File" line, with no value.
  if (s.fileCount == 0) {
    WriteText(file, "Primary File", "");
    return;
  }
  // An index outside the list falls back to the first file, so a list that is not empty has
  // exactly one primary line.
  const int32_t primary = s.primaryIndex >= 0 && s.primaryIndex < s.fileCount ? s.primaryIndex : 0;
  // Both blocks stay locked until the last file line is written, because writeFile reads through
  // these pointers each time.
  const SolutionFileEntry* entries = LockEntries();
  const RenamedName* names = LockRenamedNames();
  // Renamed names stay in the description while renaming is off; written then, they would
  // switch it on again when the file is read back.
  auto writeFile = [&](const char* key, int32_t index) {
    WriteFilePath(file, key, entries[index]);
    if (s.renameFiles != 0 && names[index].text[0] != 0) {
      WriteCounted(file, "Renamed File", names[index].text);
    }
  };
  writeFile("Primary File", primary);
  // The other files keep their list order: with three files and primary index 1, the order written
  // is 1, 0, 2.
  for (int32_t i = 0; i < s.fileCount; ++i) {
    if (i != primary) {
      writeFile("Secondary File", i);
    }
  }
  UnlockRenamedNames();
  UnlockEntries();
}

void WriteOptionLines(OSHandle file) {
  const SolutionDescription& s = Solution();
  WriteEngineName(file, "Solution Name", s.solutionName);
  // Without a runtime the line is left out altogether, not written empty.
  if (s.createRuntime) {
    WriteCounted(file, "Binding Key", s.bindingKey);
  }
  WriteFlag(file, "Kiosk Mode", KioskMode());
  WriteFlag(file, "Remove Access", s.removeAccess);
  // Keeping the extensions is written as an empty value, a form WarnExtensionModeValue accepts.
  WriteText(file, "AddQBExtension",
            s.extensionMode == kExtensionAdd      ? "Add"
            : s.extensionMode == kExtensionRemove ? "Remove"
                                                  : "");
  WriteCounted(file, "Custom About", s.aboutScriptName);
  WriteCounted(file, "Custom Help", s.helpScriptName);
  WriteEngineName(file, "Rename Script Menu", ScriptsMenuName());
  WriteCounted(file, "Extension", s.extensionTyped);
  WriteText(file, "Solution Location", s.location.directory);
  WriteFlag(file, "Auto", s.autoBuild);
}

}  // namespace

void WriteOptionsFile() {
  FileSpec spec = {};
  if (!GetToolFilesFolder(spec.directory)) {
    return;
  }
  OptionsFileName(spec.name);
  (void)OSDelete(&spec);  // absent is as good: OSCreate replaces it anyway
  OSHandle file = kInvalidHandle;
  if (OSCreate(&spec, kCreateNormal) != kNoErr || OSOpen(&spec, &file, kOpenReadWrite) != kNoErr) {
    return;
  }
  WriteText(file, "Version", "1");
  WriteFileLines(file);
  WriteOptionLines(file);
  (void)OSClose(file);  // silent, as every failure of the writer (options_file.h)
}
