// The runtime engine writer: writes the 31 runtime payloads into the solution folder,
// stamping the solution's values into the executable and the user library (resources 1
// and 2; see runtime_stamp.h) and copying the others byte for byte.
//
// Payloads are written in chunks of at most 16000 bytes, with a cancel check after each.
// Markers are patched across chunk boundaries: the writer holds, beyond each chunk, as many
// following bytes as the longest slot less one, so an occurrence that begins in a chunk is
// patched whole even when its slot runs into the next chunk, whose patched bytes are then
// carried over rather than read again. An occurrence whose slot would run past the end of the
// payload is left as it is: there is no room for its value.
//
// A payload file whose write does not complete is deleted again, whatever its resource: a
// truncated library beside the runtime would be loaded in place of the system's. Every
// failure ends the phase, a cancel too, whatever the resource: a runtime without one of its
// libraries (say after a passing input/output error or a disk that filled up) would be
// handed to a customer as built, so resources 15 to 30 are not passed over as the other
// resources never were.
//
// builder/runtime/ holds the stand-alone runtime: its writing and its verification.
//   runtime_writer        the payloads written into the solution folder, stamped or copied
//   runtime_stamp         the values stamped and the markers that show where they go
//   runtime_stamp_gather  those values taken from the solution description
//   marker_search         the search for the markers in a payload
//   payload_table         the 31 payloads and the names they are written under
//   payload_source        where the payloads' bytes come from on each platform
//   verify_runtime        the runtime half of the verification phase
//   runtime_compare       the comparing write the verification runs the writer with
#pragma once

#include <cstdint>

#include "builder/runtime/payload_source.h"
#include "builder/runtime/payload_table.h"
#include "builder/runtime/runtime_stamp.h"
#include "fslayer/file_ops.h"
#include "fslayer/file_specs.h"
#include "fslayer/result_codes.h"

inline constexpr int32_t kPayloadChunkSize = 16000;

// The progress kind the writer reports with its payload number (1 to 31) as the step.
inline constexpr int16_t kBuildProgressRuntime = 3;

// The file operations the writer uses, each handed `context` first, so that what they keep
// belongs to the one run of the writer that uses them; StandardPayloadFileOps gives those of
// the File system layer (which keep nothing). The runtime verification and tests substitute
// their own.
struct PayloadFileOps {
  void* context = nullptr;
  OSErr (*create)(void* context, const FileSpec* spec, int16_t type) = nullptr;
  OSErr (*open)(void* context, FileSpec* spec, OSHandle* handle, uint8_t mode) = nullptr;
  OSErr (*write)(void* context, OSHandle handle, const void* buffer, int32_t count,
                 int64_t position) = nullptr;
  OSErr (*close)(void* context, OSHandle handle) = nullptr;
  OSErr (*remove)(void* context, const FileSpec* spec) = nullptr;
};
const PayloadFileOps* StandardPayloadFileOps();

// What the build driver hands the writer. `values`, `folderSpec` and `files` are required.
// Null hooks: no phase, no progress, never cancelled, payloads from FindPayloadBytes.
// `setPhase` receives the build's phase number (4 to 22) before each file is written.
struct RuntimeWriterSetup {
  const RuntimeStampValues* values = nullptr;
  FileSpec* folderSpec = nullptr;  // directory: the solution folder; its name is overwritten
  const PayloadFileOps* files = nullptr;
  bool (*findPayload)(int16_t resource, PayloadBytes* payload) = nullptr;
  void (*setPhase)(int16_t phase) = nullptr;
  void (*setBuildProgress)(int16_t kind, int32_t step) = nullptr;
  bool (*cancelRequested)() = nullptr;
};

// Writes resources 1 to 31 in order. A failure or a cancel of any resource ends the phase
// with its code, the file's name left in setup->folderSpec (engine character set). 0 when
// resource 31 was written.
[[nodiscard]] OSErr WriteRuntimeEngine(const RuntimeWriterSetup* setup);

// Creates the file named by `spec` (its name in the Windows character set; converted here)
// and writes payload `resource` into it. A close that fails after a good write is reported,
// as the file may then be incomplete. On any failure after the create, the file is closed
// and deleted.
[[nodiscard]] OSErr WritePayloadFile(const RuntimeWriterSetup* setup, FileSpec* spec,
                                     int16_t resource);

// Copies payload `resource` into the open file, patching markers in resources 1 and 2.
// A missing or empty payload leaves the file empty and counts as success. -39 for a failed
// write, -128 when the cancel check asks to stop after a chunk.
[[nodiscard]] OSErr WritePayload(const RuntimeWriterSetup* setup, int16_t resource, OSHandle file);

// The output file name of a payload, counted, in the Windows character set. The solution
// name is cut so that ".EXE" always fits.
void PayloadOutputName(const RuntimeStampValues* values, const PayloadEntry* entry,
                       uint8_t name[256]);
