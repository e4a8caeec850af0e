// The user library's one export: the values stamped into the library itself, so that the
// runtime can see that the library it loaded was stamped for the same solution.
#pragma once

#include "stamped_values.h"

#define ZUZ_USER_LIBRARY_EXPORT "QBUserStampedValues"
using UserStampedValuesRoutine = void (*)(StampedValues* values);
