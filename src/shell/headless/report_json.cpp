/*
 * Builds the whole report as one JSON tree in memory, then turns it into text and writes that in
 * one piece. ReportJson only reads the report, so everything must have been gathered before it is
 * called. References and records carry just an index into the options' files, which NameFile turns
 * into names. A value that is absent keeps its key and becomes null, so the set of top-level keys
 * is the same for every run.
 */
#include "shell/headless/report_json.h"

#include <cstdio>

#include <nlohmann/json.hpp>

#include "services/output_target.h"
#include "shell/headless/headless_program_name.h"

#ifndef ZUZ_VERSION
#error "ZUZ_VERSION comes from the CMake project's version"
#endif

namespace {

// Keys in the order the README gives them.
using json = nlohmann::ordered_json;

// An absent text becomes null while an empty one stays "", so a reader can tell the two apart.
json Optional(const std::optional<std::string>& text) {
  return text ? json(*text) : json(nullptr);
}

// Size and digest are null for a file that was not read, so it cannot be mistaken for an empty
// file, which has size 0 and a digest.
json FileJson(const ReportedFile& file, const char* pathKey) {
  json out = {{pathKey, file.path}};
  // Outputs stand in a list of their own, where the role would say nothing new.
  if (file.role != "output") {
    out["role"] = file.role;
  }
  out["size"] = file.read ? json(file.size) : json(nullptr);
  out["sha256"] = file.read ? json(file.sha256) : json(nullptr);
  return out;
}

// The two custom scripts become null when their text is empty; the other plain texts, such as the
// binding key, stay empty strings.
json OptionsJson(const ReportedOptions& o) {
  json files = json::array();
  for (const ReportedSolutionFile& f : o.files) {
    files.push_back({{"path", f.path},
                     {"primary", f.primary},
                     {"renamedFile", Optional(f.renamedAs)},
                     {"newName", f.newName}});
  }
  return {{"files", files},
          {"solutionName", o.solutionName},
          {"solutionLocation", o.location},
          {"bindingKey", o.bindingKey},
          {"runtime", o.createRuntime},
          {"extension", o.extension},
          {"kioskMode", o.kioskMode},
          {"removeAccess", o.removeAccess},
          {"renameFiles", o.renameFiles},
          {"addQBExtension", o.extensionMode},
          {"customAboutScript", o.customAbout.empty() ? json(nullptr) : json(o.customAbout)},
          {"customHelpScript", o.customHelp.empty() ? json(nullptr) : json(o.customHelp)},
          {"renameScriptMenu", o.scriptsMenu},
          {"auto", o.autoBuild}};
}

// The file a reference or record belongs to: its name in the solution folder and the
// database it was made from.
void NameFile(const BuildReport& report, int32_t index, json* out) {
  // With three files, indexes 0 to 2 give names, while -1 or 3 gives null for both keys. The test
  // for options comes first because the list cannot be reached without them.
  if (report.options && index >= 0 && index < static_cast<int32_t>(report.options->files.size())) {
    const ReportedSolutionFile& file = report.options->files[static_cast<size_t>(index)];
    (*out)["file"] = file.newName;
    (*out)["source"] = file.path;
  } else {
    (*out)["file"] = nullptr;
    (*out)["source"] = nullptr;
  }
}

json PathJson(const ReportedPath& path) {
  return {{"name", path.name},
          {"relativePath", Optional(path.relativePath)},
          {"fullPath", Optional(path.fullPath)}};
}

// Four numbers have names of their own; any other, 1 or 4 for example, counts as "runtime". The
// report gives the number beside the name, so such phases can still be told apart.
const char* PhaseName(int16_t phase) {
  if (phase == 0) {
    return "opening";
  }
  if (phase == 2) {
    return "copy";
  }
  if (phase == 3) {
    return "update";
  }
  if (phase == 23) {
    return "verify";
  }
  return "runtime";
}

}  // namespace

// An ordered_json object keeps its keys in the order they were first set, so moving a statement
// here moves its key in the file.
std::string ReportJson(const BuildReport& report) {
  json out;
  // The program that ran: zuzararur natively, zuzararur-cli for the Windows console program.
  out["tool"] = {{"name", HeadlessProgramName()}, {"version", ZUZ_VERSION}};
  out["kind"] = report.dryRun ? "dry run" : "build";
  out["flags"] = {{"strict", report.strict},
                  {"log", Optional(report.logFlag)},
                  {"report", Optional(report.reportFlag)},
                  {"dryRun", report.dryRun}};
  out["arguments"] = report.arguments;
  // When this is null, NameFile finds no file for any reference or record either.
  out["options"] = report.options ? OptionsJson(*report.options) : json(nullptr);
  json inputs = json::array();
  for (const ReportedFile& file : report.inputs) {
    inputs.push_back(FileJson(file, "path"));
  }
  out["inputs"] = inputs;
  out["folder"] = Optional(report.folder);
  json outputs = json::array();
  for (const ReportedFile& file : report.outputs) {
    outputs.push_back(FileJson(file, "name"));
  }
  out["outputs"] = outputs;
  json references = json::array();
  for (const ReportedReference& r : report.references) {
    json entry;
    NameFile(report, r.fileIndex, &entry);
    entry["reference"] = r.key;
    entry["old"] = PathJson(r.before);
    entry["new"] = PathJson(r.after);
    references.push_back(entry);
  }
  out["references"] = references;
  json records = json::array();
  for (const ReportedRecord& r : report.records) {
    json entry;
    NameFile(report, r.fileIndex, &entry);
    entry["path"] = r.path;
    // Any change but kWritten comes out as "removed", so a further RecordChange value would need a
    // case here.
    entry["change"] = r.change == RecordChange::kWritten ? "written" : "removed";
    records.push_back(entry);
  }
  out["records"] = records;
  json entries = json::array();
  for (const ReportedLogEntry& e : report.logEntries) {
    entries.push_back({{"time", e.time}, {"text", e.text}});
  }
  out["log"] = {{"path", Optional(report.logPath)},
                {"entries", entries},
                {"problem", Optional(report.logProblem)},
                {"unwritten", report.logUnwritten}};
  json messages = json::array();
  for (const ReportedMessage& m : report.messages) {
    messages.push_back({{"caption", m.caption}, {"text", m.text}});
  }
  out["messages"] = messages;
  out["warnings"] = report.warnings;
  json phases = json::array();
  for (const ReportedPhase& p : report.phases) {
    phases.push_back({{"phase", p.phase}, {"name", PhaseName(p.phase)}, {"seconds", p.seconds}});
  }
  out["phases"] = phases;
  out["result"] = {
      {"outcome", report.outcome}, {"message", report.message}, {"exitCode", report.exitCode}};
  // The default error handler throws on bytes that are no UTF-8; "replace" lets a path or name in
  // another character set through. The false keeps valid non-ASCII characters as they are instead
  // of escaping them.
  return out.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

bool WriteReportJson(const BuildReport& report, const char* path) {
  // The text is complete before the target is opened and cut.
  const std::string text = ReportJson(report);
  // The report may go to standard output or error (/dev/stdout): what is buffered for them
  // goes first.
  std::fflush(stdout);
  std::fflush(stderr);
  // The user's file, opened and cut, never made anew: a link is written through, a pipe or a
  // device gets the bytes as they are.
  OutputTarget target;
  if (OpenOutputTarget(path, &target) != 0) {
    return false;
  }
  const bool written =
      OSWrite(target.handle, text.data(), static_cast<int32_t>(text.size()), -1) == kNoErr;
  // The close stands first so that it runs after a failed write too: with the operands swapped, &&
  // would skip it and leave the handle open. A failed close also counts as a report not written.
  return OSClose(target.handle) == kNoErr && written;
}
