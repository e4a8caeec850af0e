// A preloaded library that makes the monotonic clocks of the process run FAST_CLOCK_SPEED
// times as fast as they do (default 100) from the moment it is first asked. The headless
// build waits for the clock (three seconds before the opening check, a second at least per
// phase); at full speed the differential run could build only a few dozen solutions in its
// time. Nothing the tool writes depends on the monotonic clock, and the time of day (the
// error log's stamps) is left alone. Sleeps up to a time of the fast clock are turned back
// into real time, so that a wait that sleeps instead of polling still ends.
//
// Use: LD_PRELOAD=.../libfast_clock.so program ...
#include <dlfcn.h>
#include <time.h>

#include <cstdint>
#include <cstdlib>

namespace {

using ClockGetTime = int (*)(clockid_t, struct timespec*);
using ClockNanosleep = int (*)(clockid_t, int, const struct timespec*, struct timespec*);

constexpr int64_t kNanosPerSecond = 1000000000;

int64_t Nanos(const struct timespec& t) {
  return static_cast<int64_t>(t.tv_sec) * kNanosPerSecond + t.tv_nsec;
}

struct timespec Timespec(int64_t nanos) {
  struct timespec t;
  t.tv_sec = static_cast<time_t>(nanos / kNanosPerSecond);
  t.tv_nsec = static_cast<long>(nanos % kNanosPerSecond);
  return t;
}

bool IsMonotonic(clockid_t clock) {
  return clock == CLOCK_MONOTONIC || clock == CLOCK_MONOTONIC_RAW ||
         clock == CLOCK_MONOTONIC_COARSE || clock == CLOCK_BOOTTIME;
}

int64_t Speed() {
  static const int64_t speed = [] {
    const char* text = std::getenv("FAST_CLOCK_SPEED");
    const int64_t value = text != nullptr ? std::atoll(text) : 100;
    return value > 0 ? value : 1;
  }();
  return speed;
}

ClockGetTime RealClockGetTime() {
  static const auto real = reinterpret_cast<ClockGetTime>(dlsym(RTLD_NEXT, "clock_gettime"));
  return real;
}

// The real time of the first question, per clock; the fast clock agrees with it there.
int64_t Origin(clockid_t clock, int64_t now) {
  static int64_t origins[16];
  static bool known[16];
  const size_t slot = static_cast<size_t>(clock) & 15;
  if (!known[slot]) {
    origins[slot] = now;
    known[slot] = true;
  }
  return origins[slot];
}

}  // namespace

extern "C" int clock_gettime(clockid_t clock, struct timespec* out) {
  const int result = RealClockGetTime()(clock, out);
  if (result == 0 && IsMonotonic(clock)) {
    const int64_t now = Nanos(*out);
    const int64_t origin = Origin(clock, now);
    *out = Timespec(origin + (now - origin) * Speed());
  }
  return result;
}

extern "C" int clock_nanosleep(clockid_t clock, int flags, const struct timespec* request,
                               struct timespec* remain) {
  static const auto real = reinterpret_cast<ClockNanosleep>(dlsym(RTLD_NEXT, "clock_nanosleep"));
  if ((flags & TIMER_ABSTIME) == 0 || !IsMonotonic(clock)) {
    return real(clock, flags, request, remain);
  }
  struct timespec now;
  RealClockGetTime()(clock, &now);
  const int64_t origin = Origin(clock, Nanos(now));
  const struct timespec until = Timespec(origin + (Nanos(*request) - origin) / Speed());
  return real(clock, flags, &until, remain);
}
