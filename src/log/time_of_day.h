// The local time of day that stamps log entries. Tests substitute a fixed clock.
#pragma once

#include <cstdint>

struct TimeOfDay {
  uint16_t hour = 0;  // 0..23
  uint16_t minute = 0;
  uint16_t second = 0;
  uint16_t millisecond = 0;
};

using TimeOfDaySource = void (*)(TimeOfDay* time);
// Null restores the platform's clock.
void SetTimeOfDaySource(TimeOfDaySource source);
void ReadTimeOfDay(TimeOfDay* time);

// The platform's clock (time_of_day_*.cpp).
void ReadPlatformTimeOfDay(TimeOfDay* time);

// The 13-byte stamp "HH:MM:SS.mmm" and a tab.
void FormatLogStamp(const TimeOfDay& time, char stamp[13]);
