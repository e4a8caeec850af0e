/*
 * Takes one reading of the real-time clock and splits it into local time, so that all four fields
 * describe the same instant.
 */
#include <ctime>

#include "log/time_of_day.h"

void ReadPlatformTimeOfDay(TimeOfDay* time) {
  timespec now = {};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local = {};
  localtime_r(&now.tv_sec, &local);
  time->hour = static_cast<uint16_t>(local.tm_hour);
  time->minute = static_cast<uint16_t>(local.tm_min);
  // A leap second reads as the 59th.
  time->second = static_cast<uint16_t>(local.tm_sec > 59 ? 59 : local.tm_sec);
  time->millisecond = static_cast<uint16_t>(now.tv_nsec / 1000000);
}
