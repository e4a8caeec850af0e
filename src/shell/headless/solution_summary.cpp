#include "shell/headless/solution_summary.h"

#include <cstring>

#include "fslayer/char_tables.h"
#include "solution/file_list.h"
#include "solution/solution_state.h"

namespace {

// A counted string in the engine character set, shown in the Windows one.
void PrintEngineText(std::FILE* out, const char* label, const uint8_t* counted) {
  char text[256];
  OSToWindowsChars(counted + 1, text, counted[0]);
  text[counted[0]] = 0;
  std::fprintf(out, "%s: %s\n", label, text);
}

void PrintCounted(std::FILE* out, const char* label, const uint8_t* counted) {
  std::fprintf(out, "%s: %.*s\n", label, static_cast<int>(counted[0]),
               reinterpret_cast<const char*>(counted + 1));
}

void PrintScriptId(std::FILE* out, const char* label, const uint8_t* id) {
  std::fprintf(out, "%s:", label);
  for (int i = 1; i <= id[0]; ++i) {
    std::fprintf(out, " %02X", id[i]);
  }
  std::fprintf(out, "\n");
}

}  // namespace

void DescribeSolution(std::FILE* out) {
  const SolutionDescription& s = Solution();
  std::fprintf(out, "Files: %d\n", s.fileCount);
  const SolutionFileEntry* entries = LockEntries();
  const RenamedName* names = LockRenamedNames();
  for (int32_t i = 0; i < s.fileCount; ++i) {
    char name[256];
    OSToWindowsChars(entries[i].name + 1, name, entries[i].name[0]);
    name[entries[i].name[0]] = 0;
    std::fprintf(out, "File %d%s: %s%s", i + 1, i == s.primaryIndex ? " (primary)" : "",
                 entries[i].directory, name);
    if (names[i].text[0] != 0) {
      std::fprintf(out, " -> %.*s", static_cast<int>(names[i].text[0]),
                   reinterpret_cast<const char*>(names[i].text + 1));
    }
    std::fprintf(out, "\n");
  }
  UnlockRenamedNames();
  UnlockEntries();
  PrintEngineText(out, "Solution Name", s.solutionName);
  std::fprintf(out, "Solution Location: %s\n", s.location.directory);
  std::fprintf(out, "Create Runtime: %d\n", s.createRuntime);
  if (s.createRuntime) {
    PrintCounted(out, "Binding Key", s.bindingKey);
  }
  std::fprintf(out, "Kiosk Mode: %d\n", KioskMode());
  std::fprintf(out, "Rename Files: %d\n", s.renameFiles);
  std::fprintf(out, "Remove Access: %d\n", s.removeAccess);
  std::fprintf(out, "Custom Menus: %d\n", s.customMenus);
  std::fprintf(out, "Extension Mode: %d\n", s.extensionMode);
  PrintCounted(out, "Extension", s.extensionTyped);
  PrintScriptId(out, "Custom About", AboutScriptId());
  PrintScriptId(out, "Custom Help", HelpScriptId());
  PrintEngineText(out, "Rename Script Menu", ScriptsMenuName());
  std::fprintf(out, "Auto: %d\n", s.autoBuild);
}
