// Morse timing on the real clock: a 100-character message goes through the
// sender into a keying line that timestamps every write. The nominal schedule
// comes from the same message sent in virtual time on the fake platform, so
// every recorded stretch is compared with its own ideal length.
//
// As a reference, the unixcw generator (libcw, null audio) sends the same
// text; its keying callback is timestamped the same way and each stretch is
// compared with the nearest of its own nominal lengths.
#include <benchmark/benchmark.h>
#ifdef KOLVARN_HAVE_LIBCW
#include <libcw.h>
#endif
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "core/key_tables.h"
#include "core/dispatch.h"
#include "core/entry_line.h"
#include "fake_platform.h"
#include "keyer/morse.h"
#include "keyer/cw_keyer.h"
#include "keyer/sender.h"
#include "platform/linux/system_services.h"

namespace kolvarn {
namespace {

constexpr std::string_view kMessage =
    "CQ TEST DL1ABC DL1ABC TEST UA3AAA 5NN 001 TU DL1ABC "
    "QRZ SP9XYZ 599 1 R TU AGN NR? 73 ES GL CQ DE DL1";
static_assert(kMessage.size() == 100);

uint64_t MonotonicUs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return uint64_t(ts.tv_sec) * 1'000'000 + uint64_t(ts.tv_nsec) / 1000;
}

uint64_t ProcessCpuUs() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return uint64_t(ts.tv_sec) * 1'000'000 + uint64_t(ts.tv_nsec) / 1000;
}

// KeyPressed costs a poll() system call, as a terminal keyboard does.
class IdleKeyboard final : public Keyboard {
 public:
  IdleKeyboard() {
    if (pipe(fds_) != 0) fds_[0] = fds_[1] = -1;
  }
  ~IdleKeyboard() override {
    close(fds_[0]);
    close(fds_[1]);
  }
  bool KeyPressed() override {
    pollfd pfd{fds_[0], POLLIN, 0};
    return poll(&pfd, 1, 0) > 0;
  }
  uint8_t ReadKey() override { return 0; }
  // As the terminal keyboard waits: asleep on the input until just before the
  // deadline, then a short spin.
  bool WaitForKeyUntilUs(uint64_t deadline) override {
    for (;;) {
      if (KeyPressed()) return true;
      const uint64_t now = MonotonicUs();
      if (now >= deadline) return false;
      if (deadline - now > linux_platform::MonotonicTimer::kSpinUs) {
        const uint64_t left = deadline - linux_platform::MonotonicTimer::kSpinUs - now;
        timespec timeout{time_t(left / 1'000'000), long(left % 1'000'000) * 1000};
        pollfd pfd{fds_[0], POLLIN, 0};
        ppoll(&pfd, 1, &timeout, nullptr);
      }
    }
  }

 private:
  int fds_[2];
};

class SilentSpeaker final : public Speaker {
 public:
  void ToneOn(unsigned) override {}
  void ToneOff() override {}
};

class FixedClock final : public Clock {
 public:
  DateTime NowUtc() override { return {}; }
  uint32_t UsToNextSecond() override { return 1'000'000; }
  uint32_t RandomSeed() override { return 1; }
};

class PlentyMemory final : public Memory {
 public:
  uint32_t LargestFreeBlock() override { return 600'000; }
};

struct Stamp {
  uint64_t at_us;
  uint8_t value;
};

class RecordingLine final : public KeyingLine {
 public:
  explicit RecordingLine(std::vector<Stamp>& out) : out_(out) {}
  uint8_t Read() override { return 0; }
  void Write(uint8_t value) override { out_.push_back({MonotonicUs(), value}); }

 private:
  std::vector<Stamp>& out_;
};

class RecordingPorts final : public KeyingPorts {
 public:
  explicit RecordingPorts(std::vector<Stamp>& out) : out_(out) {}
  std::unique_ptr<KeyingLine> Open(int, std::string&) override {
    return std::make_unique<RecordingLine>(out_);
  }

 private:
  std::vector<Stamp>& out_;
};

struct Figures {
  double element_p50 = 0, element_p99 = 0, gap_p50 = 0, gap_p99 = 0;
  double total_error_pct = 0, cpu_pct = 0;
};

double Percentile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t i =
      std::min(v.size() - 1, static_cast<size_t>(std::lround(q * double(v.size() - 1))));
  return v[i];
}

// Stretches between the first key-down and the last key-up, as (down?, length).
struct Stretch {
  bool down;
  double us;
};

std::vector<Stretch> Stretches(const std::vector<std::pair<uint64_t, bool>>& edges) {
  std::vector<Stretch> out;
  for (size_t i = 0; i + 1 < edges.size(); ++i) {
    out.push_back({edges[i].second, double(edges[i + 1].first - edges[i].first)});
  }
  return out;
}

std::vector<std::pair<uint64_t, bool>> KeyEdges(const std::vector<Stamp>& w) {
  std::vector<std::pair<uint64_t, bool>> out;
  bool started = false;
  for (const Stamp& s : w) {
    if (s.value == 3) started = true;
    if (!started) continue;
    if (s.value == 0) break;  // PTT off ends the message
    out.push_back({s.at_us, s.value == 3});
  }
  return out;
}

void Compare(const std::vector<Stretch>& real, const std::vector<Stretch>& nominal,
             Figures& f) {
  std::vector<double> element, gap;
  double real_total = 0, nominal_total = 0;
  const size_t n = std::min(real.size(), nominal.size());
  for (size_t i = 0; i < n; ++i) {
    const double error = std::fabs(real[i].us - nominal[i].us);
    (real[i].down ? element : gap).push_back(error);
    real_total += real[i].us;
    nominal_total += nominal[i].us;
  }
  f.element_p50 = Percentile(element, 0.50);
  f.element_p99 = Percentile(element, 0.99);
  f.gap_p50 = Percentile(gap, 0.50);
  f.gap_p99 = Percentile(gap, 0.99);
  f.total_error_pct = nominal_total > 0 ? 100.0 * std::fabs(real_total - nominal_total) / nominal_total : 0;
}

// The ideal schedule: the same message in virtual time.
std::vector<Stretch> NominalSchedule(int step) {
  testing::FakePlatform fake;
  Program p(fake.platform());
  BuildMorseTable(p.morse);
  p.setup.CwPort = 1;
  p.setup.SpeedIndex = static_cast<uint8_t>(step);
  SetUpKeyerPort(p);
  SendTypingAhead(p, kMessage);
  std::vector<Stamp> w;
  for (const auto& pw : fake.PortWrites()) w.push_back({pw.at_us, pw.value});
  return Stretches(KeyEdges(w));
}

Figures MeasureKeyer(int step) {
  TextScreen screen;
  IdleKeyboard keyboard;
  SilentSpeaker speaker;
  linux_platform::MonotonicTimer timer;  // the production timer
  FixedClock clock;
  PlentyMemory memory;
  std::vector<Stamp> writes;
  writes.reserve(4096);
  RecordingPorts ports(writes);
  NoRig rig;
  NoDashboard dashboard;
  Platform platform{screen, keyboard, speaker, timer, clock, memory, ports, rig, dashboard};
  Program p(platform);
  BuildMorseTable(p.morse);
  p.setup.CwPort = 1;
  p.setup.SpeedIndex = static_cast<uint8_t>(step);
  SetUpKeyerPort(p);

  const uint64_t wall0 = MonotonicUs(), cpu0 = ProcessCpuUs();
  SendTypingAhead(p, kMessage);
  const uint64_t wall = MonotonicUs() - wall0, cpu = ProcessCpuUs() - cpu0;

  Figures f;
  Compare(Stretches(KeyEdges(writes)), NominalSchedule(step), f);
  f.cpu_pct = 100.0 * double(cpu) / double(wall);
  return f;
}

// --- unixcw reference ---

#ifdef KOLVARN_HAVE_LIBCW
struct CwRecord {
  std::mutex m;
  std::vector<std::pair<uint64_t, bool>> edges;
};

void OnCwKey(void* arg, int state) {
  auto* r = static_cast<CwRecord*>(arg);
  const uint64_t now = MonotonicUs();
  std::lock_guard<std::mutex> lock(r->m);
  r->edges.push_back({now, state != 0});
}
#endif

bool MeasureLibcw(int wpm, Figures& f, std::string& why) {
#ifndef KOLVARN_HAVE_LIBCW
  (void)wpm;
  (void)f;
  why = "libcw-dev is not installed";
  return false;
#else
  if (!cw_generator_new(CW_AUDIO_NULL, nullptr)) {
    why = "cw_generator_new(CW_AUDIO_NULL) failed";
    return false;
  }
  CwRecord record;
  cw_set_send_speed(wpm);
  cw_register_keying_callback(OnCwKey, &record);
  if (!cw_generator_start()) {
    why = "cw_generator_start failed";
    cw_generator_delete();
    return false;
  }
  const uint64_t wall0 = MonotonicUs(), cpu0 = ProcessCpuUs();
  cw_send_string(std::string(kMessage).c_str());
  cw_wait_for_tone_queue();
  // The last tone is dequeued before it has played out.
  usleep(static_cast<useconds_t>(8 * 1'200'000 / wpm));
  const uint64_t wall = MonotonicUs() - wall0, cpu = ProcessCpuUs() - cpu0;
  cw_register_keying_callback(nullptr, nullptr);
  cw_generator_stop();
  cw_generator_delete();

  std::vector<std::pair<uint64_t, bool>> edges;
  {
    std::lock_guard<std::mutex> lock(record.m);
    edges = record.edges;
  }
  while (!edges.empty() && !edges.front().second) edges.erase(edges.begin());
  while (!edges.empty() && edges.back().second) edges.pop_back();
  const std::vector<Stretch> real = Stretches(edges);
  if (real.size() < 100) {
    why = "the keying callback reported too few edges";
    return false;
  }
  // Nominal lengths of libcw's own scheme: dot, dash; gaps of 1 and 3 dots, and
  // its word gap, which 3.6 makes 10 dots (end of character, then its 5-unit
  // end of word and another end of character).
  const double dot = 1'200'000.0 / wpm;
  std::vector<Stretch> nominal;
  for (const Stretch& s : real) {
    const std::vector<double> choices =
        s.down ? std::vector<double>{dot, 3 * dot} : std::vector<double>{dot, 3 * dot, 7 * dot, 10 * dot};
    double best = choices[0];
    for (double c : choices) {
      if (std::fabs(s.us - c) < std::fabs(s.us - best)) best = c;
    }
    nominal.push_back({s.down, best});
  }
  Compare(real, nominal, f);
  f.cpu_pct = 100.0 * double(cpu) / double(wall);
  return true;
#endif
}

void Report(benchmark::State& state, const Figures& f, const std::string& prefix) {
  state.counters[prefix + "elem_p50_us"] = f.element_p50;
  state.counters[prefix + "elem_p99_us"] = f.element_p99;
  state.counters[prefix + "gap_p50_us"] = f.gap_p50;
  state.counters[prefix + "gap_p99_us"] = f.gap_p99;
  state.counters[prefix + "total_err_pct"] = f.total_error_pct;
  state.counters[prefix + "cpu_pct"] = f.cpu_pct;
}

// Real-time scheduling for the calling thread (and threads it starts); restores on exit.
class RealTimePriority {
 public:
  bool Enter() {
    pthread_getschedparam(pthread_self(), &policy_, &param_);
    sched_param rt{};
    rt.sched_priority = 10;
    entered_ = pthread_setschedparam(pthread_self(), SCHED_FIFO, &rt) == 0;
    return entered_;
  }
  ~RealTimePriority() {
    if (entered_) pthread_setschedparam(pthread_self(), policy_, &param_);
  }

 private:
  int policy_ = SCHED_OTHER;
  sched_param param_{};
  bool entered_ = false;
};

// Arguments: keyer speed step, the libcw speed nearest to its dot time, and
// whether both run with SCHED_FIFO priority (on a loaded machine the ordinary
// scheduler's wake-up delays, not the sender, set the worst errors).
void BM_KeyerTiming(benchmark::State& state) {
  const int step = static_cast<int>(state.range(0));
  const int wpm = static_cast<int>(state.range(1));
  RealTimePriority rt;
  if (state.range(2) != 0 && !rt.Enter()) {
    state.SkipWithError("SCHED_FIFO is not permitted here");
    for (auto _ : state) {
    }
    return;
  }
  Figures keyer, cw;
  for (auto _ : state) {
    keyer = MeasureKeyer(step);
  }
  Report(state, keyer, "");
  std::string why;
  if (MeasureLibcw(wpm, cw, why)) {
    Report(state, cw, "libcw_");
    if (keyer.element_p99 > 0) state.counters["libcw_elem_p99_ratio"] = cw.element_p99 / keyer.element_p99;
    if (keyer.total_error_pct > 0) state.counters["libcw_total_err_ratio"] = cw.total_error_pct / keyer.total_error_pct;
  } else {
    state.SetLabel("libcw not measured: " + why);
  }
}

// Step 1 has 18 ms dots; libcw stops at 60 WpM (20 ms). Step 14: 37 ms, libcw 32 WpM (37.5 ms).
BENCHMARK(BM_KeyerTiming)
    ->ArgNames({"step", "libcw_wpm", "fifo"})
    ->Args({1, 60, 0})
    ->Args({14, 32, 0})
    ->Args({1, 60, 1})
    ->Args({14, 32, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace kolvarn
