// Natively, a test can make the reads of one file fail with an input/output error from a
// chosen offset on, as a failing disk would: the test binary's own read() comes before the C
// library's (linking this file's object in is enough) and asks the system itself otherwise.
#pragma once

#include <cstdint>
#include <string>

// Reads of `path` (the file it names now, by device and inode) that start at `from` or later
// fail with EIO; false when the file cannot be looked up. Until StopFailingReads.
bool FailReadsOf(const std::string& path, int64_t from);
void StopFailingReads();
