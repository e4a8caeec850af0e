// Standard output carries a headless run's result: the solution folder's path after a build
// (what "folder=$(zuzararur ...)" takes), the gathered solution, a dry run's plan, the usage
// or the version. A result that does not reach it (a full disk, a closed or broken output)
// is a failed run: the status is not 0, and standard error says what was lost and why,
// while what the run made stays as it is.
#pragma once

#include <string>

// Flushes standard output. True when everything written to it so far reached it; otherwise
// `failure` gets the message for standard error: `what` cannot be written to standard output,
// the reason, and `kept` (a sentence about what stays) when given.
[[nodiscard]] bool StandardOutputTook(const char* what, const char* kept, std::string* failure);

// Natively, a standard stream the program was started without (">&-") would hand its number
// to the next file the program opens, and what is printed would land in that file (a log, a
// database's copy). Such a stream is given a stand-in that refuses every write (the null
// device, opened for reading only), so that printing fails as it would on the closed stream
// and is said, and no file of the run ever gets that number. Called first thing by the native
// program; on Windows, where handles are not handed out by number, it does nothing.
void HoldClosedStandardStreams();
