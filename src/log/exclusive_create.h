// Creates a new, empty file for writing, unshared, failing when one of that name exists,
// and closes it again (exclusive_create_*.cpp): 0 or the platform's error number.
#pragma once

#include <cstdint>

[[nodiscard]] int32_t CreateFileExclusively(const char* path);
