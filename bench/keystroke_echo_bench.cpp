// Keystroke to echo on the real binary through a pseudo-terminal: a letter
// written to the terminal, timed until the program has drawn it, on the
// operating screen with a 4500-QSO log replayed; idle and while a CW message
// goes out (the letters are typed ahead into the call field), and idle with
// the live dashboard polled once a second against the figure without. Then the idle
// program's wake-ups per second and share of a core.
//
// The binary is the one built beside this benchmark, or $KOLVARN_BINARY (to
// compare two builds on the same machine).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "local_socket.h"
#include "pty_program.h"

namespace kolvarn::testing {
namespace {

std::string Binary() { return BinaryUnderTest(KOLVARN_BINARY); }

constexpr int kKeys = 200;

// An HTTP client that fetches the live dashboard's page once and its data
// once a second, as the page in a browser does, until it is destroyed.
class DashboardPoller {
 public:
  explicit DashboardPoller(int port) : port_(port) {
    if (port_ == 0) return;
    thread_ = std::thread([this] {
      (void)HttpGet(port_, "/", 2000);
      while (!stop_) {
        if (HttpGet(port_, "/data.json", 5000).starts_with("HTTP/1.1 200")) ++answered_;
        for (int i = 0; i < 100 && !stop_; ++i) usleep(10'000);
      }
    });
  }
  ~DashboardPoller() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  DashboardPoller(const DashboardPoller&) = delete;
  DashboardPoller& operator=(const DashboardPoller&) = delete;
  int Answered() const { return answered_; }

 private:
  int port_;
  std::atomic<bool> stop_{false};
  std::atomic<int> answered_{0};
  std::thread thread_;
};

// A port on 127.0.0.1 that nothing listens on now.
int FreePort() {
  int port = 0;
  const int fd = ListenOnLoopback(port);
  if (fd >= 0) close(fd);
  return port;
}

// Keystroke to echo; `sending`: while F1 is being sent; `dashboard`: with the
// live dashboard served and polled once a second.
void TimeEchoes(benchmark::State& state, bool sending, bool dashboard, size_t keys) {
  ContestFolder folder(4500);
  const int port = dashboard ? FreePort() : 0;
  if (dashboard) std::ofstream(folder.path() + "/kolvarn.cfg", std::ios::app) << "DASHBOARD = " << port << "\n";
  PtyProgram program(Binary(), folder.path());
  if (!program.Started() || !program.ToOperatingScreen()) {
    state.SkipWithError("the program did not reach the operating screen");
    for (auto _ : state) {
    }
    return;
  }
  const DashboardPoller poller(port);
  std::vector<double> us;
  for (auto _ : state) {
    uint64_t message_started = 0;
    const auto start_message = [&] {
      if (!sending || MonotonicUs() - message_started <= 5'000'000) return;
      program.Write("\x1b\x1b");  // Esc twice: stop and empty the call field
      program.Settle(50);
      program.Write("\x1bOP");    // F1: "TEST $ $ TEST", 7.6 s at 22 WpM
      program.Settle(100);
      message_started = MonotonicUs();
    };
    if (!TimeTypedLetters(program, keys, us, start_message)) {
      state.SkipWithError("a key was not echoed within a second");
      return;
    }
  }
  state.counters["p50_ms"] = Percentile(us, 0.50) / 1000;
  state.counters["p99_ms"] = Percentile(us, 0.99) / 1000;
  state.counters["max_ms"] = Percentile(us, 1.0) / 1000;
  if (dashboard) {
    state.counters["polls_answered"] = poller.Answered();
    if (poller.Answered() == 0) state.SkipWithError("the dashboard never answered");
  }
}

// Arguments: 0 idle, 1 while F1 is being sent.
void BM_KeystrokeToEcho(benchmark::State& state) { TimeEchoes(state, state.range(0) != 0, false, kKeys); }
BENCHMARK(BM_KeystrokeToEcho)->ArgName("sending")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The same with the live dashboard polled once a second (1) against none (0),
// over enough keys to span a dozen polls.
void BM_KeystrokeToEchoDashboardPolled(benchmark::State& state) {
  TimeEchoes(state, false, state.range(0) != 0, 5 * kKeys);
}
BENCHMARK(BM_KeystrokeToEchoDashboardPolled)->ArgName("polled")->Arg(0)->Arg(1)->Iterations(1)
    ->Unit(benchmark::kMillisecond)->UseRealTime();

// The operating screen left alone for ten seconds (the clock line running).
void BM_IdleOperatingScreen(benchmark::State& state) {
  ContestFolder folder(4500);
  PtyProgram program(Binary(), folder.path());
  if (!program.Started() || !program.ToOperatingScreen()) {
    state.SkipWithError("the program did not reach the operating screen");
    for (auto _ : state) {
    }
    return;
  }
  program.Settle(1000);
  double wakeups = 0, cpu = 0;
  for (auto _ : state) {
    const ProcessFigures a = FiguresOf(program.pid());
    const uint64_t t0 = MonotonicUs();
    program.Settle(10'000);  // drains what it draws, as a terminal would
    const ProcessFigures b = FiguresOf(program.pid());
    const double seconds = double(MonotonicUs() - t0) / 1e6;
    wakeups = double(b.context_switches - a.context_switches) / seconds;
    cpu = 100.0 * double(b.cpu_ns - a.cpu_ns) / 1e9 / seconds;
  }
  state.counters["wakeups_per_s"] = wakeups;
  state.counters["cpu_percent"] = cpu;
}
BENCHMARK(BM_IdleOperatingScreen)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace kolvarn::testing
