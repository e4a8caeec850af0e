// The files the headless program writes at the user's word (--log FILE, --report FILE) are
// checked before anything starts: a target is refused, and the run with it (exit 2, nothing
// written, not even the report), when it is
// - one of the run's inputs (a database or the options file on the command line: the slip of
//   taking --log for a switch, "--log Sales.qb5 Stock.qb5 opts.txt"),
// - the other flag's target (the log and the report would overwrite each other), unless
//   that is a device or a pipe, which neither overwrites,
// - a folder,
// - an existing database (by its header), an input or not: a log or report never overwrites
//   a database.
// Two names are one file when they reach one file (services/file_identity.h), however they
// are spelt. A database named by an options file line is one by its header, so the last rule
// covers it too.
#pragma once

#include <cstdio>

#include "shell/headless/headless_arguments.h"

// True when every target of `arguments` may be written; otherwise the first refusal is said
// on `errors`, naming the flag, the path and the reason.
[[nodiscard]] bool CheckOutputTargets(const HeadlessArguments& arguments, std::FILE* errors);

// True when `path` is a plain file whose first blocks are a database's: the version entry of
// the header (or of an old-layout file's second block), or of a current-layout leaf block 2.
[[nodiscard]] bool IsDatabaseByHeader(const char* path);
