/*
 * Copies one GetLocalTime reading, which is already in local time, into the four fields.
 */
#include <windows.h>

#include "log/time_of_day.h"

void ReadPlatformTimeOfDay(TimeOfDay* time) {
  SYSTEMTIME local;
  GetLocalTime(&local);
  time->hour = local.wHour;
  time->minute = local.wMinute;
  time->second = local.wSecond;
  time->millisecond = local.wMilliseconds;
}
