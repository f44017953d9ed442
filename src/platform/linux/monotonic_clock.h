// The monotonic clock every Linux piece times itself by, in microseconds.
#pragma once

#include <time.h>

#include <cstdint>

namespace kolvarn::linux_platform {

inline uint64_t MonotonicUs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000000u + static_cast<uint64_t>(ts.tv_nsec) / 1000u;
}

// Sleeps until the absolute instant t; false when a signal ended the sleep early.
inline bool SleepUntilMonotonicUs(uint64_t t) {
  timespec ts{};
  ts.tv_sec = static_cast<time_t>(t / 1000000u);
  ts.tv_nsec = static_cast<long>((t % 1000000u) * 1000u);
  return clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == 0;
}

}  // namespace kolvarn::linux_platform
