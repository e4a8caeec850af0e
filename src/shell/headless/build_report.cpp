#include "shell/headless/build_report.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "fslayer/char_tables.h"
#include "log/error_log.h"
#include "services/full_path.h"
#include "services/sha256.h"
#include "services/user_message.h"
#include "solution/file_list.h"
#include "solution/naming_rule.h"
#include "solution/solution_extension.h"
#include "solution/solution_state.h"

namespace {

using Clock = std::chrono::steady_clock;

struct ReportState {
  bool started = false;
  BuildReport report;
  BuildObserver observer;
  bool phaseOpen = false;
  Clock::time_point phaseStart;
  // The sink the report's took over from (the console program's lines), or none: each
  // message still goes where it went before the report began.
  UserMessageSink shownBy = nullptr;
  void* shownContext = nullptr;
};

ReportState& Report() {
  static ReportState state;
  return state;
}

std::string Bytes(const uint8_t* bytes, int32_t length) {
  return std::string(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
}

std::optional<std::string> EngineBytes(const ObservedBytes& value) {
  if (value.bytes == nullptr) {
    return std::nullopt;
  }
  std::string text(static_cast<size_t>(value.length), '\0');
  OSToWindowsChars(value.bytes, text.data(), value.length);
  return text;
}

// A counted text already in the Windows character set.
std::string WindowsText(const uint8_t* counted) {
  return Bytes(counted + 1, counted[0]);
}

void EndPhase() {
  ReportState& state = Report();
  if (state.phaseOpen && !state.report.phases.empty()) {
    const std::chrono::duration<double> took = Clock::now() - state.phaseStart;
    state.report.phases.back().seconds = took.count();
  }
  state.phaseOpen = false;
}

void StartPhase(int16_t phase) {
  ReportState& state = Report();
  EndPhase();
  state.report.phases.push_back(ReportedPhase{phase, 0});
  state.phaseStart = Clock::now();
  state.phaseOpen = true;
}

void OnPhase(void*, int16_t phase) {
  // The runtime writer sets its phase once per payload; a phase set again goes on.
  if (Report().phaseOpen && Report().report.phases.back().phase == phase) {
    return;
  }
  StartPhase(phase);
}

// A reference rewritten by two passes (normalized, then renamed) is one rewrite: from what
// it held before the first to what it holds after the last.
void OnReference(void*, const ReferenceRewrite& rewrite) {
  BuildReport& report = Report().report;
  const std::string key = KeyPathText(rewrite.reference);
  ReportedReference* entry = nullptr;
  for (ReportedReference& known : report.references) {
    if (known.fileIndex == rewrite.fileIndex && known.key == key) {
      entry = &known;
    }
  }
  if (entry == nullptr) {
    entry = &report.references.emplace_back();
    entry->fileIndex = rewrite.fileIndex;
    entry->key = key;
    entry->before.name = EngineText(rewrite.oldName);
    entry->before.relativePath = EngineBytes(rewrite.oldRelativePath);
    entry->before.fullPath = EngineBytes(rewrite.oldFullPath);
  }
  entry->after.name = EngineText(rewrite.newName);
  entry->after.relativePath = EngineBytes(rewrite.newRelativePath);
  entry->after.fullPath = std::nullopt;  // every rewrite deletes the full path
}

void OnRecord(void*, int32_t fileIndex, const uint8_t* keyPath, RecordChange change) {
  Report().report.records.push_back(ReportedRecord{fileIndex, KeyPathText(keyPath), change});
}

void RecordMessage(void*, const UserMessage& message) {
  ReportState& state = Report();
  state.report.messages.push_back(ReportedMessage{message.caption, message.text});
  if (state.shownBy != nullptr) {
    state.shownBy(state.shownContext, message);
  } else {
    ShowPlatformMessage(nullptr, message);
  }
}

ReportedFile DescribeFile(const std::string& path, const char* role) {
  ReportedFile file;
  file.path = path;
  file.role = role;
  uint8_t digest[kSha256Length];
  if (IsPlainFile(path.c_str()) && Sha256OfFile(path.c_str(), digest, &file.size)) {
    char hex[kSha256HexSize];
    Sha256Hex(digest, hex);
    file.sha256 = hex;
    file.read = true;
  } else {
    file.size = 0;
  }
  return file;
}

// A script id of the options record (its length byte, then its bytes) as x and hex digits;
// empty for none. The options file names the script, the record keeps its id.
std::string ScriptIdText(const uint8_t* id) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  if (id[0] == 0) {
    return text;
  }
  text = "x";
  for (int32_t i = 1; i <= id[0] && i <= kScriptIdCapacity; ++i) {
    text += kDigits[id[i] >> 4];
    text += kDigits[id[i] & 15];
  }
  return text;
}

std::string EntryPath(const SolutionFileEntry& entry) {
  const size_t length = strnlen(entry.directory, sizeof entry.directory);
  return std::string(entry.directory, length) + EngineText(entry.name);
}

}  // namespace

BuildReport* CurrentBuildReport() {
  return Report().started ? &Report().report : nullptr;
}

BuildReport* StartBuildReport() {
  ReportState& state = Report();
  state.started = true;
  state.observer.context = nullptr;
  state.observer.phaseStarted = OnPhase;
  state.observer.referenceRewritten = OnReference;
  state.observer.recordChanged = OnRecord;
  void* context = nullptr;
  const UserMessageSink current = CurrentUserMessageSink(&context);
  if (current != RecordMessage) {
    state.shownBy = current;
    state.shownContext = context;
  }
  SetUserMessageSink(RecordMessage, nullptr);
  return &state.report;
}

const BuildObserver* ReportObserver() {
  return &Report().observer;
}

void BeginReportedPhases() {
  StartPhase(0);
}

void EndReportedPhases() {
  EndPhase();
}

void NoteReportWarning(const char* text) {
  if (Report().started) {
    Report().report.warnings.emplace_back(text);
  }
}

std::string EngineText(const uint8_t* counted) {
  std::string text(counted[0], '\0');
  OSToWindowsChars(counted + 1, text.data(), counted[0]);
  return text;
}

std::string KeyPathText(const uint8_t* keyPath) {
  static const char kDigits[] = "0123456789abcdef";
  std::string text;
  const int32_t end = 1 + keyPath[0];
  for (int32_t at = 1; at < end;) {
    const int32_t count = keyPath[at];
    const uint8_t* bytes = keyPath + at + 1;
    at += 1 + count;
    if (!text.empty()) {
      text += ',';
    }
    if (count == 1) {
      text += std::to_string(bytes[0]);
      continue;
    }
    bool printable = count > 0;
    for (int32_t i = 0; i < count; ++i) {
      printable = printable && bytes[i] >= 0x20 && bytes[i] < 0x7F && bytes[i] != '"';
    }
    if (printable) {
      text += '"' + Bytes(bytes, count) + '"';
      continue;
    }
    text += 'x';
    for (int32_t i = 0; i < count; ++i) {
      text += kDigits[bytes[i] >> 4];
      text += kDigits[bytes[i] & 15];
    }
  }
  return text;
}

void TakeReportedOptions() {
  if (!Report().started) {
    return;
  }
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
    std::memcpy(name, entry.name, static_cast<size_t>(entry.name[0]) + 1);
    UnlockEntries();
    const RenamedName& renamed = LockRenamedNames()[i];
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
  Report().report.options = options;
}

void TakeReportedInputs() {
  BuildReport& report = Report().report;
  report.inputs.clear();
  std::vector<std::string> listed;
  if (report.options) {
    for (const ReportedSolutionFile& file : report.options->files) {
      listed.push_back(file.path);
      report.inputs.push_back(DescribeFile(file.path, "database"));
    }
  }
  for (const std::string& argument : report.arguments) {
    char full[kPathBufferSize];
    const std::string path = MakeFullPath(argument.c_str(), full) ? full : argument;
    if (std::find(listed.begin(), listed.end(), path) == listed.end()) {
      listed.push_back(path);
      report.inputs.push_back(DescribeFile(path, "other"));
    }
  }
}

void TakeReportedOutputs(const char* folder) {
  BuildReport& report = Report().report;
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& item : std::filesystem::directory_iterator(folder, error)) {
    names.push_back(item.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  std::string base = folder;
  if (!base.empty() && base.back() != kPathSeparator) {
    base += kPathSeparator;
  }
  for (const std::string& name : names) {
    ReportedFile file = DescribeFile(base + name, "output");
    file.path = name;
    report.outputs.push_back(file);
  }
}

void TakeReportedLog() {
  BuildReport& report = Report().report;
  const ErrorLogState& log = ErrorLog();
  if (log.problem[0] != 0) {
    report.logProblem =
        std::string("the error log cannot be made at \"") + log.problemPath + "\": " + log.problem;
  }
  report.logUnwritten = log.unwrittenCount;
  const char* path = log.path;
  if (path[0] == 0) {
    return;
  }
  report.logPath = path;
  if (!log.plainFile) {
    return;
  }
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) {
    return;
  }
  std::string text;
  char buffer[4096];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    text.append(buffer, n);
  }
  std::fclose(file);
  // Each entry is CR LF, "HH:MM:SS.mmm", TAB, its text, CR LF; a line without the time
  // stamp goes on the entry before it.
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      end = text.size();
    }
    const std::string line = text.substr(start, end - start);
    start = end + 2;
    if (line.empty()) {
      continue;
    }
    if (line.size() > 12 && line[12] == '\t' && line[2] == ':' && line[8] == '.') {
      report.logEntries.push_back(ReportedLogEntry{line.substr(0, 12), line.substr(13)});
    } else if (!report.logEntries.empty()) {
      report.logEntries.back().text += "\n" + line;
    }
  }
}

void SetReportedResult(int exitCode, bool unattended) {
  BuildReport& report = Report().report;
  report.exitCode = exitCode;
  const char* outcome = "start failed";
  if (report.dryRun) {
    outcome = exitCode == 0 ? "would build" : exitCode == 1 ? "opening check failed" : outcome;
  } else if (exitCode == 0) {
    outcome = unattended ? "built" : "taken";
  } else if (exitCode == 1) {
    outcome = "build failed";
  } else if (exitCode == 130) {
    outcome = "cancelled";
  }
  report.outcome = outcome;
  if (exitCode == 0) {
    report.message = report.folder ? *report.folder : "";
  } else if (!report.messages.empty()) {
    // The first says why: a refused input before the summary that no file is left, the
    // build error before anything shown after it.
    report.message = report.messages.front().text;
  } else if (!report.warnings.empty()) {
    report.message = report.warnings.back();
  }
}
