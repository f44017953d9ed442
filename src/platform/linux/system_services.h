// Timer, clock and memory figure on Linux.
#pragma once

#include <cstdint>
#include <functional>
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
  // SCHED_FIFO for the calling thread while on, when AllowRealTimeScheduling found it allowed.
  void SetTimingCritical(bool on) override;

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

// Finds out whether real time can be had, by asking for it for the calling
// (main) thread and giving it back at once. From then on the threads that need
// it take it: the sidetone's writer for good (JoinRealTime), the main thread
// only while it times the keying (MonotonicTimer::SetTimingCritical): measured
// on the real program, a real-time thread waiting for keys echoed them later
// at the 99th percentile than an ordinary one.
bool AllowRealTimeScheduling();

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

// The pieces of the figure, kept apart so the arithmetic can be checked.
struct MemoryFacts {
  std::optional<uint64_t> available;    // MemAvailable, bytes
  std::optional<uint64_t> as_limit;     // RLIMIT_AS soft limit, bytes
  std::optional<uint64_t> data_limit;   // RLIMIT_DATA soft limit, bytes
  uint64_t address_space_used = 0;      // VmSize, bytes
  uint64_t data_used = 0;               // VmData, bytes
};
uint32_t FreeBytesOf(const MemoryFacts& facts);
// The facts as the system gives them now: /proc/meminfo, the limits and, when
// a limit is set, the process's own use from /proc/self/status.
MemoryFacts SystemMemoryFacts();

// Bytes the program may still use: what the system has available, limited by
// the process's address-space and data limits. The system is asked again only
// once its last answer is older than kFigureLifetimeUs: loading Stns.dta asks
// before each of thousands of calls, and the figure moves far slower than that.
class SystemMemory : public Memory {
 public:
  static constexpr uint64_t kFigureLifetimeUs = 1000000;
  SystemMemory();
  // Where the facts and the monotonic time come from (tests give their own).
  SystemMemory(std::function<MemoryFacts()> facts, std::function<uint64_t()> now_us);
  uint32_t LargestFreeBlock() override;

 private:
  std::function<MemoryFacts()> facts_;
  std::function<uint64_t()> now_us_;
  std::optional<uint64_t> asked_at_us_;
  uint32_t figure_ = 0;
};

// A "Name:   1234 kB" field of /proc/meminfo or /proc/self/status, in bytes.
std::optional<uint64_t> KilobyteField(std::string_view text, std::string_view name);

}  // namespace kolvarn::linux_platform
