#include "builder/runtime/runtime_stamp_gather.h"

#include <cstring>

#include "solution/naming_rule.h"
#include "solution/options_record.h"
#include "solution/solution_state.h"

// The writer's record slot and flag are those of the record the description holds.
static_assert(kOptionsRecordLength == kOptionsRecordSize);
static_assert(kRecordPrimaryOffset == kOptionsPrimaryFlagOffset);

void GatherRuntimeStampValues(RuntimeStampValues* values) {
  const SolutionDescription& solution = Solution();
  std::memcpy(values->solutionName, solution.solutionName, sizeof values->solutionName);
  OutputFileName(solution.primaryName, solution.primaryIndex, true, values->primaryOutputName);
  const uint8_t length = solution.extensionTyped[0] < 3 ? solution.extensionTyped[0] : 3;
  std::memset(values->typedExtension, 0, sizeof values->typedExtension);
  values->typedExtension[0] = length;
  std::memcpy(values->typedExtension + 1, solution.extensionTyped + 1, length);
  std::memcpy(values->optionsRecord, solution.optionsRecord, kOptionsRecordSize);
}
