#include "script_runner.h"

#include <cstring>
#include <iterator>
#include <vector>

#include "key_path_syntax.h"

namespace {

// Splits at blanks outside double quotes; a quote is kept in its word. False when a quote
// is left open.
bool SplitWords(std::string_view line, std::vector<std::string_view>* words) {
  // The words are views into `line`, so its text must outlive them. A quote may open in mid-word:
  // put 32,"A B" "x y" gives the three words put, 32,"A B" and "x y".
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) {
      ++i;
    }
    if (i == line.size()) {
      break;
    }
    const size_t start = i;
    bool quoted = false;
    while (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
      if (line[i] == '"') {
        quoted = !quoted;
      }
      ++i;
    }
    if (quoted) {
      return false;
    }
    words->push_back(line.substr(start, i - start));
  }
  return true;
}

struct Command {
  const char* name;
  int arguments;  // 0: none, 1: PATH, 2: PATH VALUE
};

// Drives both the name match and the argument count. A name added here also needs a branch in
// RunLine, whose last else runs LocalCompress for whatever name is left.
const Command kCommands[] = {{"put", 2},   {"bigput", 2},  {"delete", 1},
                             {"mkdir", 1}, {"squeeze", 0}, {"compress", 0}};

// Copies the value into an allocated block for the request and frees it after the call. False
// means only that the allocation failed; damage shows in RunLine's later LocalIsDamaged test.
bool BigPut(EngineId owner, const std::vector<uint8_t>& path, const std::vector<uint8_t>& value) {
  BigValueRequest request;
  request.kind = kBigGlobalBlock;
  request.id = owner;
  request.keyPath = path.data();
  request.trySingle = 1;
  request.forceChunks = 1;
  request.exactSize = 1;
  request.length = static_cast<int32_t>(value.size());
  request.memory = MemAlloc(static_cast<uint32_t>(value.size()));
  if (request.memory == nullptr) {
    return false;
  }
  // An empty vector's data() may be null, which memcpy does not allow even for zero bytes.
  if (!value.empty()) {
    std::memcpy(MemLock(request.memory), value.data(), value.size());
    MemUnlock(request.memory);
  }
  LocalBigPut(&request);
  MemFree(request.memory);
  return true;
}

// Runs one line; an empty error means it ran.
std::string RunLine(EngineId owner, std::string_view line, bool* malformed) {
  *malformed = true;
  std::vector<std::string_view> words;
  if (!SplitWords(line, &words)) {
    return "a quoted text is not closed";
  }
  if (words.empty()) {
    return "no operation";
  }
  const std::string verb(words[0]);
  size_t which = std::size(kCommands);
  for (size_t i = 0; i < std::size(kCommands); ++i) {
    if (verb == kCommands[i].name) {
      which = i;
    }
  }
  if (which == std::size(kCommands)) {
    return "unknown operation \"" + verb + "\"";
  }
  const Command* command = &kCommands[which];
  if (static_cast<int>(words.size()) != command->arguments + 1) {
    return std::string(command->name) + " takes " +
           (command->arguments == 0   ? "no arguments"
            : command->arguments == 1 ? "PATH"
                                      : "PATH VALUE");
  }
  std::vector<uint8_t> path;
  std::vector<uint8_t> value;
  std::string error;
  if (command->arguments >= 1 && !ParseKeyPath(words[1], &path, &error)) {
    return error;
  }
  if (command->arguments == 2 && !ParseValue(words[2], &value, &error)) {
    return error;
  }
  *malformed = false;
  const std::string_view name = command->name;
  if (name == "put") {
    if (value.size() > 1000) {
      *malformed = true;
      return "a value for put holds at most 1000 bytes (use bigput)";
    }
    const int32_t length = static_cast<int32_t>(value.size());
    LocalPut(owner, path.data(), value.data(), &length);
  } else if (name == "bigput") {
    if (!BigPut(owner, path, value)) {
      return "no memory for the value";
    }
  } else if (name == "delete") {
    (void)LocalDelete(owner, path.data());  // a script may delete an absent key
  } else if (name == "mkdir") {
    EngineId pointer = 0;
    LocalGetNewId(&pointer);
    LocalPutPtr(owner, path.data(), pointer);
    LocalFreeId(pointer);
  } else if (name == "squeeze") {
    LocalSqueeze(owner);
  } else {
    const OSErr err = LocalCompress(owner);
    if (err != kNoErr) {
      return "LocalCompress gave " + std::to_string(err);
    }
  }
  if (LocalIsDamaged(owner)) {
    return "the database is damaged";
  }
  return std::string();
}

}  // namespace

ScriptOutcome RunScript(EngineId owner, std::string_view script) {
  ScriptOutcome outcome;
  int number = 0;
  size_t at = 0;
  // `at` ends at size + 1. A script ending in a newline gets one more, empty line, which is
  // skipped below. For "a\nb", `at` goes 0, 2, 4.
  while (at <= script.size()) {
    size_t end = script.find('\n', at);
    if (end == std::string_view::npos) {
      end = script.size();
    }
    std::string_view line = script.substr(at, end - at);
    at = end + 1;
    ++number;
    // With CRLF line ends the carriage return would otherwise stick to the last word.
    if (!line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
    }
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos || line[first] == '#') {
      continue;
    }
    bool malformed = false;
    const std::string error = RunLine(owner, line.substr(first), &malformed);
    if (!error.empty()) {
      // Counts from 1 and includes comments and blank lines, so it matches an editor's numbering
      // and never looks like the 0 of a full run.
      outcome.line = number;
      outcome.error = error;
      outcome.malformed = malformed;
      return outcome;
    }
  }
  return outcome;
}
