// The open-and-check routine shared by LocalOpen and the version check: opens the file, sets
// the record up, and accepts the file when its blocks 1 and 2 show a valid header in the
// current layout, or, read-only, in the old 512-byte layout.
#pragma once

#include <cstdint>

#include "engine/vorm.h"

// The mode of the version check: a shared read through OSSpecialOpen.
inline constexpr uint8_t kVersionCheckMode = 0x77;

[[nodiscard]] OSErr OpenAndCheck(FileSpec* spec, OpenFileRecord* file, bool oldLayout,
                                 uint8_t mode);
