/*
 * Supplies the log's time stamps, from a substituted source held in ErrorLog() or else from the
 * platform.
 */
#include "log/time_of_day.h"

#include "log/error_log.h"

namespace {

// Fills from the right, padding with zeros: 7 at width 3 gives "007".
void PutDigits(char* out, unsigned value, int width) {
  for (int i = width - 1; i >= 0; --i) {
    out[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
}

}  // namespace

void SetTimeOfDaySource(TimeOfDaySource source) {
  ErrorLog().timeSource = source;
}

void ReadTimeOfDay(TimeOfDay* time) {
  if (ErrorLog().timeSource != nullptr) {
    ErrorLog().timeSource(time);
    return;
  }
  ReadPlatformTimeOfDay(time);
}

void FormatLogStamp(const TimeOfDay& time, char stamp[13]) {
  PutDigits(stamp, time.hour, 2);
  stamp[2] = ':';
  PutDigits(stamp + 3, time.minute, 2);
  stamp[5] = ':';
  PutDigits(stamp + 6, time.second, 2);
  stamp[8] = '.';
  PutDigits(stamp + 9, time.millisecond, 3);
  // The tab fills the last byte; no terminating zero follows.
  stamp[12] = '\t';
}
