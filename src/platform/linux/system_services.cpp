/*
 * Supplies the program's timing, real-time scheduling, UTC clock and free-memory figure from Linux
 * calls. A granted real-time priority is kept in one shared atomic, which the timer's critical
 * stretches and other threads read later, so the request must come before either has an effect.
 * The memory figure is worked out from /proc and the process limits, then held for a while by
 * SystemMemory.
 */
#include "platform/linux/system_services.h"

#include <pthread.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

#include "platform/linux/monotonic_clock.h"
#include "platform/linux/terminal.h"

namespace kolvarn::linux_platform {

MonotonicTimer::MonotonicTimer(WaitHook* hook) : hook_(hook) {
  // Timer slack belongs to the calling thread, so the timer has to be built on the thread that
  // waits. The value is in nanoseconds; 0 would bring back the default slack.
  prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);  // wake-ups within a microsecond of asked
}

uint64_t MonotonicTimer::NowUs() { return MonotonicUs(); }

void MonotonicTimer::WaitUntilUs(uint64_t deadline) {
  if (hook_) hook_->BeforeWait();
  for (;;) {
    const uint64_t now = NowUs();
    if (now >= deadline) return;
    // Sleeps only to kSpinUs before the deadline. The loop then reads the clock again, so a sleep
    // cut short is resumed. Neither subtraction can wrap, as the deadline is still ahead here.
    if (deadline - now > kSpinUs) {
      if (!SleepUntilMonotonicUs(deadline - kSpinUs) && hook_) {
        hook_->BeforeWait();  // a signal: end now if it asked for that
      }
    }
    // The last stretch: spin, since a sleep would overshoot.
  }
}

namespace {
std::atomic<int> g_main_priority{0};  // 0: the main thread runs without real time
}  // namespace

bool RequestRealTimeScheduling() {
  constexpr int kWanted = 10;  // low among real-time tasks: audio servers and IRQ threads stay above
  int priority = std::min(kWanted, sched_get_priority_max(SCHED_FIFO));
  rlimit limit{};
  if (geteuid() != 0 && getrlimit(RLIMIT_RTPRIO, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    // A lower RLIMIT_RTPRIO caps the request: a limit of 5 asks for 5 instead of 10.
    priority = std::min<int>(priority, static_cast<int>(limit.rlim_cur));
  }
  if (priority < 1) priority = 1;  // may still be granted through CAP_SYS_NICE
  sched_param param{};
  param.sched_priority = priority;
  // Neither a child process nor a thread started later inherits it.
  if (sched_setscheduler(0, SCHED_FIFO | SCHED_RESET_ON_FORK, &param) != 0) return false;
  // Stored only after the kernel agreed; 0 keeps SetTimingCritical and JoinRealTime from doing
  // anything.
  g_main_priority.store(priority);
  return true;
}

bool AllowRealTimeScheduling() {
  if (!RequestRealTimeScheduling()) return false;
  sched_param normal{};
  sched_setscheduler(0, SCHED_OTHER, &normal);
  return true;
}

void MonotonicTimer::SetTimingCritical(bool on) {
  const int priority = g_main_priority.load();
  if (priority <= 0) return;
  sched_param param{};
  param.sched_priority = on ? priority : 0;
  sched_setscheduler(0, on ? SCHED_FIFO | SCHED_RESET_ON_FORK : SCHED_OTHER, &param);
}

bool JoinRealTime(int below) {
  const int main_priority = g_main_priority.load();
  if (main_priority <= 0) return false;
  sched_param param{};
  // Ranks the calling thread under the main one: 10 with `below` 3 gives 7. The floor is 1, the
  // lowest SCHED_FIFO priority.
  param.sched_priority = std::max(1, main_priority - below);
  return pthread_setschedparam(pthread_self(), SCHED_FIFO | SCHED_RESET_ON_FORK, &param) == 0;
}

DateTime SystemClock::NowUtc() {
  const time_t now = time(nullptr);
  tm t{};
  gmtime_r(&now, &t);
  DateTime d;
  // gmtime_r counts years from 1900 and months from 0.
  d.year = t.tm_year + 1900;
  d.month = t.tm_mon + 1;
  d.day = t.tm_mday;
  d.hour = t.tm_hour;
  d.minute = t.tm_min;
  d.second = t.tm_sec;
  return d;
}

uint32_t SystemClock::UsToNextSecond() {
  timespec real{};
  clock_gettime(CLOCK_REALTIME, &real);
  // Ranges from 1000000 at the very start of a second down to 1, never 0; 250 ms into it gives
  // 750000.
  return static_cast<uint32_t>(1000000 - real.tv_nsec / 1000);
}

uint32_t SystemClock::RandomSeed() {
  timespec real{}, mono{};
  clock_gettime(CLOCK_REALTIME, &real);
  clock_gettime(CLOCK_MONOTONIC, &mono);
  uint64_t x = static_cast<uint64_t>(real.tv_sec) * 1000000007u ^ static_cast<uint64_t>(real.tv_nsec) ^
               (static_cast<uint64_t>(mono.tv_nsec) << 20) ^ static_cast<uint64_t>(getpid());
  // Only the low 32 bits are returned, so the shifts fold the upper half into them.
  x ^= x >> 33;  // mix so that close start times give unrelated seeds
  x *= 0xff51afd7ed558ccdULL;
  x ^= x >> 33;
  return static_cast<uint32_t>(x);
}

// Finds "name:" at the start of a line and returns its number in bytes: "MemAvailable:   2048 kB"
// gives 2097152. A name inside a longer word or in mid-line is passed over; a field without digits
// gives nullopt.
std::optional<uint64_t> KilobyteField(std::string_view text, std::string_view name) {
  size_t pos = 0;
  while ((pos = text.find(name, pos)) != std::string_view::npos) {
    const bool line_start = pos == 0 || text[pos - 1] == '\n';
    const size_t after = pos + name.size();
    if (line_start && after < text.size() && text[after] == ':') {
      uint64_t v = 0;
      size_t i = after + 1;
      while (i < text.size() && text[i] == ' ') ++i;
      const size_t digits = i;
      while (i < text.size() && text[i] >= '0' && text[i] <= '9') v = v * 10 + (text[i++] - '0');
      if (i == digits) return std::nullopt;
      return v * 1024;
    }
    pos = after;
  }
  return std::nullopt;
}

uint32_t FreeBytesOf(const MemoryFacts& f) {
  uint64_t free = f.available.value_or(UINT32_MAX);
  // The smallest of the known figures wins. Usage at or above a limit counts as 0 free, where a
  // plain unsigned subtraction would wrap to a huge number.
  if (f.as_limit) free = std::min(free, *f.as_limit > f.address_space_used ? *f.as_limit - f.address_space_used : 0);
  if (f.data_limit) free = std::min(free, *f.data_limit > f.data_used ? *f.data_limit - f.data_used : 0);
  // Clamped before the cast: 8 GiB becomes UINT32_MAX, while a bare cast would give 0.
  return static_cast<uint32_t>(std::min<uint64_t>(free, UINT32_MAX));
}

namespace {

std::string ReadProcFile(const char* path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::optional<uint64_t> Limit(int resource) {
  rlimit r{};
  if (getrlimit(resource, &r) != 0 || r.rlim_cur == RLIM_INFINITY) return std::nullopt;
  return static_cast<uint64_t>(r.rlim_cur);
}

}  // namespace

MemoryFacts SystemMemoryFacts() {
  MemoryFacts f;
  f.available = KilobyteField(ReadProcFile("/proc/meminfo"), "MemAvailable");
  f.as_limit = Limit(RLIMIT_AS);
  f.data_limit = Limit(RLIMIT_DATA);
  // The process's own usage matters only against a limit, so without one the second file is not
  // read.
  if (f.as_limit || f.data_limit) {
    const std::string status = ReadProcFile("/proc/self/status");
    f.address_space_used = KilobyteField(status, "VmSize").value_or(0);
    f.data_used = KilobyteField(status, "VmData").value_or(0);
  }
  return f;
}

SystemMemory::SystemMemory() : SystemMemory(&SystemMemoryFacts, &MonotonicUs) {}

SystemMemory::SystemMemory(std::function<MemoryFacts()> facts, std::function<uint64_t()> now_us)
    : facts_(std::move(facts)), now_us_(std::move(now_us)) {}

uint32_t SystemMemory::LargestFreeBlock() {
  const uint64_t now = now_us_();
  // The first call has no time noted and so always asks; later calls reuse the figure until
  // kFigureLifetimeUs has passed.
  if (!asked_at_us_ || now - *asked_at_us_ >= kFigureLifetimeUs) {
    figure_ = FreeBytesOf(facts_());
    asked_at_us_ = now;
  }
  return figure_;
}

}  // namespace kolvarn::linux_platform
