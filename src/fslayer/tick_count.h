// The millisecond tick count. Tests replace its source with a fake clock so that the
// build's minimum waits cost nothing.
#pragma once

#include <cstdint>

uint32_t TickCount();
// The same count without the 32-bit wrap (a substituted source gives its own values).
uint64_t TickCount64();
using TickSource = uint32_t (*)();
// nullptr restores the real clock.
void SetTickSource(TickSource source);
