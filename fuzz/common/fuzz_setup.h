// What every fuzz target starts from: the file layer and the engine started once for the
// process (cache, 200 ids), and one scratch database file in the system's temporary folder,
// "zuz-LABEL-PID.qb5", that each input is written to before the target opens it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "fslayer/file_specs.h"
#include "node_fixture.h"

// Starts them on the first call and names the scratch file after `label`; false when the
// engine did not start (every later call gives the same answer).
bool StartFuzzEngine(const char* label);

// The scratch file's spec; it lives as long as the process, so an open may keep it.
FileSpec& FuzzFileSpec();

// Makes the scratch file of `size` bytes at `data`; false when it cannot be written.
bool WriteFuzzFile(const uint8_t* data, size_t size);

// The input form of the targets that read a database: the first byte chooses the file. Even,
// a valid header followed by the remaining bytes as blocks (so that mutations reach the tree
// rather than the header check); odd, the remaining bytes as they are. `size` is at least 1.
fixture::Bytes DatabaseOfInput(const uint8_t* data, size_t size);
