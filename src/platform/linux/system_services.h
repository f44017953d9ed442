// Timer, clock and memory figure on Linux.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/platform.h"

namespace kolvarn::linux_platform {

class WaitHook;

// Monotonic microseconds. Waits sleep to just before the deadline and spin the
// rest, so they end within a few microseconds of it; the hook (the terminal)
// runs before each wait so the screen is current while the program waits.
class MonotonicTimer : public Timer {
 public:
  static constexpr uint64_t kSpinUs = 200;

  explicit MonotonicTimer(WaitHook* hook = nullptr);
  uint64_t NowUs() override;
  void WaitUntilUs(uint64_t deadline) override;

 private:
  WaitHook* hook_;
};

// Asks for SCHED_FIFO at a low real-time priority for the calling (main)
// thread, so that on a busy machine other programs do not delay the keying
// waits by milliseconds (the ordinary scheduler's wake-up delay, not the
// sender, sets the worst element errors). Granted to root, with CAP_SYS_NICE
// or with an RLIMIT_RTPRIO above 0 (limits.conf, often given to the audio
// group); otherwise nothing changes. The kernel's real-time throttling still
// leaves the rest of the machine its share. Threads started afterwards do not
// inherit it (SCHED_RESET_ON_FORK covers threads too): each thread that needs
// it joins with JoinRealTime.
bool RequestRealTimeScheduling();

// Puts the calling thread at SCHED_FIFO, `below` steps under the main thread's
// priority (never under 1), when the main thread was granted real time; false
// otherwise (the thread stays as it is).
bool JoinRealTime(int below);

class SystemClock : public Clock {
 public:
  DateTime NowUtc() override;
  uint32_t UsToNextSecond() override;
  uint32_t RandomSeed() override;
};

// Bytes the program may still use: what the system has available, limited by
// the process's address-space and data limits.
class SystemMemory : public Memory {
 public:
  uint32_t LargestFreeBlock() override;
};

// The pieces of the figure, kept apart so the arithmetic can be checked.
struct MemoryFacts {
  std::optional<uint64_t> available;    // MemAvailable, bytes
  std::optional<uint64_t> as_limit;     // RLIMIT_AS soft limit, bytes
  std::optional<uint64_t> data_limit;   // RLIMIT_DATA soft limit, bytes
  uint64_t address_space_used = 0;      // VmSize, bytes
  uint64_t data_used = 0;               // VmData, bytes
};
uint32_t FreeBytesOf(const MemoryFacts& facts);
// A "Name:   1234 kB" field of /proc/meminfo or /proc/self/status, in bytes.
std::optional<uint64_t> KilobyteField(std::string_view text, std::string_view name);

}  // namespace kolvarn::linux_platform
