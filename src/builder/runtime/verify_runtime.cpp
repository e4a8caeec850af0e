// The runtime half of the verification phase. Each runtime file is read back against what
// the writer produces for it: the writer runs once more with file operations that compare
// instead of write, so the stamps are checked at every place the writer put one, and the
// file must end where the payload ends.
#include <cstring>

#include "builder/driver/build_log.h"
#include "builder/driver/build_state.h"
#include "builder/runtime/runtime_compare.h"
#include "builder/runtime/runtime_writer.h"
#include "builder/verify_phase.h"
#include "fslayer/char_tables.h"
#include "fslayer/counted_string.h"
#include "fslayer/file_ops.h"
#include "resources/resource.h"

namespace {

// The file must hold exactly the payload as stamped: every byte compared, none beyond.
bool FileHoldsPayload(const RuntimeStampValues* values, int16_t resource, OSHandle file) {
  RuntimeComparison found;
  PayloadFileOps compareOps;
  compareOps.context = &found;
  compareOps.write = CompareRuntimeWrite;
  RuntimeWriterSetup setup;
  setup.values = values;
  setup.files = &compareOps;
  if (OSSetFPos(file, 0, 0) != kNoErr || WritePayload(&setup, resource, file) != kNoErr) {
    return false;
  }
  uint32_t size = 0;
  return !found.differs && OSGetEOF(file, &size) == kNoErr && size == found.compared;
}

}  // namespace

OSErr VerifyRuntimeFiles(const RuntimeStampValues* values) {
  FileSpec spec;
  std::memcpy(&spec, &Build().folder, sizeof spec);
  for (int16_t resource = 1; resource <= kPayloadCount; ++resource) {
    const PayloadEntry* entry = FindPayloadEntry(resource);
    PayloadOutputName(values, entry, spec.name);
    OSToEngineChars(spec.name + 1, spec.name + 1, spec.name[0]);
    OSHandle file = kInvalidHandle;
    // Every payload was written (the writer ends the build on any failure): a file that
    // cannot be opened now is missing from the runtime.
    if (OSOpen(&spec, &file, kOpenReadOnly) == kNoErr) {
      const bool sound = FileHoldsPayload(values, resource, file);
      (void)OSClose(file);  // a file only read: its close loses nothing
      if (sound) {
        continue;
      }
    }
    LogBuildMessage(IDS_LOG_PROCESSING_FILE, spec.name);
    LogBuildMessage(IDS_LOG_VERIFY_RUNTIME, nullptr);
    return kErrVerifyRuntime;
  }
  return kNoErr;
}
