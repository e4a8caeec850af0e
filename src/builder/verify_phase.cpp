#include "builder/verify_phase.h"

#include "builder/driver/build_subject.h"
#include "solution/solution_state.h"

OSErr VerifySolutionFiles(const RuntimeStampValues* runtimeValues) {
  // The same order as the phases before it, from the last file to the first.
  for (int32_t index = Solution().fileCount - 1; index >= 0; --index) {
    SetBuildSubjectEntry(index, true);
    const OSErr result = VerifyOutputDatabase(index);
    if (result != kNoErr) {
      return result;
    }
  }
  if (runtimeValues == nullptr) {
    return kNoErr;
  }
  SetBuildSubject(nullptr);  // the runtime's files are named by the calls that fail on them
  return VerifyRuntimeFiles(runtimeValues);
}
