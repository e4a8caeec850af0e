/*
 * Copies the solution's global state into strings and flags that the report can keep. The order
 * matters: the typed extension is taken before SetSolutionExtension replaces it, and the output
 * names are worked out only after that. Entries and renamed names are each read between a lock and
 * its unlock, one file at a time.
 */
#include "shell/headless/report_options.h"

#include <cstring>
#include <string>

#include "shell/headless/report_text.h"
#include "solution/file_list.h"
#include "solution/naming_rule.h"
#include "solution/solution_extension.h"
#include "solution/solution_state.h"

namespace {

// The directory is measured within its array, so one that fills it without a terminator is not
// read past its end. Nothing is put between directory and name.
std::string EntryPath(const SolutionFileEntry& entry) {
  const size_t length = strnlen(entry.directory, sizeof entry.directory);
  return std::string(entry.directory, length) + EngineText(entry.name);
}

}  // namespace

ReportedOptions GatherReportedOptions() {
  SolutionDescription& s = Solution();
  ReportedOptions options;
  options.extension = WindowsText(s.extensionTyped);  // as read, before the build's own
  // The names the files get, as the build makes them: without a runtime it works with the
  // ".qb5" extension, whatever was typed.
  if (s.createRuntime == 0) {
    SetSolutionExtension("qb5");
  }
  options.solutionName = EngineText(s.solutionName);
  options.location = s.location.directory;
  options.bindingKey = WindowsText(s.bindingKey);
  options.createRuntime = s.createRuntime != 0;
  options.kioskMode = KioskMode() != 0;
  options.removeAccess = s.removeAccess != 0;
  options.renameFiles = s.renameFiles != 0;
  // Any mode other than add or remove is reported as "keep".
  options.extensionMode = s.extensionMode == kExtensionAdd      ? "add"
                          : s.extensionMode == kExtensionRemove ? "remove"
                                                                : "keep";
  options.customAbout = ScriptIdText(AboutScriptId());
  options.customHelp = ScriptIdText(HelpScriptId());
  options.scriptsMenu = EngineText(ScriptsMenuName());
  options.autoBuild = s.autoBuild != 0;
  for (int32_t i = 0; i < s.fileCount; ++i) {
    ReportedSolutionFile file;
    Str255 name;
    const SolutionFileEntry& entry = LockEntries()[i];
    file.path = EntryPath(entry);
    // Byte 0 holds the length, so a name of 8 characters takes 9 bytes. The copy is needed because
    // OutputFileName runs after the entries are unlocked.
    std::memcpy(name, entry.name, static_cast<size_t>(entry.name[0]) + 1);
    UnlockEntries();
    const RenamedName& renamed = LockRenamedNames()[i];
    // Without a new name the field stays unset, which the JSON shows as null.
    if (renamed.text[0] != 0) {
      file.renamedAs = WindowsText(renamed.text);
    }
    UnlockRenamedNames();
    Str255 output;
    OutputFileName(name, i, true, output);
    file.newName = EngineText(output);
    file.primary = i == s.primaryIndex;
    options.files.push_back(file);
  }
  return options;
}
