// The comparing "write" of the runtime verification: the writer runs once more with this in
// place of its write, and each write compares the bytes it would write with those the file
// holds at that place. What a run found is kept in the comparison its file operations carry
// as their context, so a comparison belongs to the one run that fills it.
#pragma once

#include <cstdint>

#include "fslayer/file_ops.h"

struct RuntimeComparison {
  uint32_t compared = 0;  // bytes the writer would have written
  bool differs = false;   // a byte differs, or the file could not be read where it should
};

// `comparison` is the RuntimeComparison the write adds to. Always 0, so that the writer goes
// on and every write is counted; what it found is kept there.
[[nodiscard]] OSErr CompareRuntimeWrite(void* comparison, OSHandle handle, const void* buffer,
                                        int32_t count, int64_t position);
