#include "builder/runtime_stamp_gather.h"

#include <cstring>

#include "solution/naming_rule.h"
#include "solution/solution_state.h"

// The writer's record slot and flag are those of the record the description holds.
static_assert(kOptionsRecordLength == kOptionsRecordSize);
static_assert(kRecordPrimaryOffset == kOptionsPrimaryFlagOffset);

void GatherRuntimeStampValues(RuntimeStampValues* values) {
  const SolutionDescription& solution = Solution();
  std::memcpy(values->solutionName, solution.solutionName, sizeof values->solutionName);
  OutputFileName(solution.primaryName, solution.primaryIndex, true, values->primaryOutputName);
  std::memcpy(values->typedExtension, solution.extensionTyped, sizeof values->typedExtension);
  if (values->typedExtension[0] > 3) {
    values->typedExtension[0] = 3;
  }
  std::memcpy(values->optionsRecord, solution.optionsRecord, kOptionsRecordSize);
}
