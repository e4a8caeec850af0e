#include "builder/progress/build_progress.h"

#include <cstring>

#include "builder/runtime/runtime_writer.h"
#include "fslayer/char_tables.h"
#include "solution/file_list.h"
#include "solution/solution_state.h"

namespace {

// The file that step `step` of the copy or update phase starts: steps count down the list.
void StepFileName(int32_t step, char name[256]) {
  name[0] = 0;
  const int32_t index = Solution().fileCount - step;
  if (index < 0 || index >= Solution().fileCount) {
    return;
  }
  const SolutionFileEntry* entries = LockEntries();
  const uint8_t* counted = entries[index].name;
  OSToWindowsChars(counted + 1, name, counted[0]);
  name[counted[0]] = 0;
  UnlockEntries();
}

}  // namespace

int32_t BuildProgressPosition(int16_t kind, int32_t step) {
  const bool runtime = Solution().createRuntime != 0;
  const int32_t count = Solution().fileCount;
  const int32_t share = runtime ? 20 : 50;
  if (kind == kBuildProgressRuntime) {
    return step * 40 / 31 + 40;
  }
  const int32_t done = count > 0 ? step * share / count : 0;
  return kind == kBuildProgressUpdate ? done + share : done;
}

void SetBuildProgress(int16_t kind, int32_t step) {
  char name[256];
  name[0] = 0;
  if (kind != kBuildProgressRuntime) {
    StepFileName(step, name);
  }
  ShowProgressPosition(kind, step, BuildProgressPosition(kind, step), name[0] ? name : nullptr);
}
