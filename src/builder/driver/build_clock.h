// The build's clock: the millisecond tick count, or a clock a test or benchmark substitutes
// so that the minimum times each phase stays on screen cost nothing.
#pragma once

#include <cstdint>

#include "builder/driver/build_state.h"

uint32_t BuildTickCount();
// Null restores the tick count.
void SetBuildClock(BuildClock clock);
// Returns once the clock has reached start + milliseconds, compared without sign so that a
// wrap of the 32-bit count is harmless. It polls the clock with a sleep of a few milliseconds
// between readings and pumps no messages (the progress animation plays on a thread of its
// own).
void WaitUntil(uint32_t start, uint32_t milliseconds);
