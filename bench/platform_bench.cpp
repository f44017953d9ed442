// Timing facts of the Linux platform that operators feel: how late a timed
// wait ends, how soon a lone Esc is delivered, and what the idle key-wait loop
// costs in CPU.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/keys.h"
#include "platform/linux/signals.h"
#include "platform/linux/system_services.h"
#include "platform/linux/terminal.h"

namespace kolvarn::linux_platform {
namespace {

double Percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

double CpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Element-length waits on a fixed deadline grid, as the keyer makes them.
void BM_TimerLateness(benchmark::State& state) {
  MonotonicTimer timer;
  const uint64_t step = uint64_t(state.range(0)) * 1000;
  std::vector<double> late;
  for (auto _ : state) {
    uint64_t deadline = timer.NowUs();
    for (int i = 0; i < 50; ++i) {
      deadline += step;
      timer.WaitUntilUs(deadline);
      late.push_back(double(timer.NowUs() - deadline));
    }
  }
  state.counters["late_p50_us"] = Percentile(late, 0.50);
  state.counters["late_p99_us"] = Percentile(late, 0.99);
  state.counters["late_max_us"] = Percentile(late, 1.0);
}
BENCHMARK(BM_TimerLateness)->Arg(18)->Arg(96)->ArgName("ms")->Iterations(4)->UseRealTime();

struct PtyKeyboard {
  int master = -1, slave = -1;
  TextScreen screen;
  std::unique_ptr<Terminal> terminal;
  std::unique_ptr<TerminalKeyboard> keyboard;
  PtyKeyboard() {
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    openpty(&master, &slave, nullptr, nullptr, &ws);
    std::string error;
    terminal = Terminal::OpenOn(slave, screen, CodePage::k437, error);
    keyboard = std::make_unique<TerminalKeyboard>(*terminal);
  }
  ~PtyKeyboard() {
    keyboard.reset();
    terminal.reset();
    close(master);
  }
  void Drain() const {
    char buf[65536];
    while (true) {
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, 0) <= 0 || read(master, buf, sizeof buf) <= 0) break;
    }
  }
};

// From the byte reaching the tty to ReadKey returning Esc.
void BM_EscLatency(benchmark::State& state) {
  PtyKeyboard k;
  MonotonicTimer clock;
  std::vector<double> latency;
  for (auto _ : state) {
    const uint64_t t0 = clock.NowUs();
    if (write(k.master, "\x1b", 1) != 1) break;
    const uint8_t key = k.keyboard->ReadKey();
    latency.push_back(double(clock.NowUs() - t0));
    if (key != kolvarn::key::kEsc) state.SkipWithError("not Esc");
    k.Drain();
  }
  state.counters["esc_p50_ms"] = Percentile(latency, 0.5) / 1000;
  state.counters["esc_max_ms"] = Percentile(latency, 1.0) / 1000;
}
BENCHMARK(BM_EscLatency)->Iterations(50)->UseRealTime();

// The dispatcher's idle loop: poll the keyboard, wait 40 ms, now and then a
// clock digit changes on screen.
void BM_IdleLoopCpu(benchmark::State& state) {
  PtyKeyboard k;
  MonotonicTimer timer(k.terminal.get());
  double cpu = 0, wall = 0;
  for (auto _ : state) {
    const double c0 = CpuSeconds();
    const uint64_t w0 = timer.NowUs();
    for (int turn = 0; turn < 75; ++turn) {  // 3 s
      if (k.keyboard->KeyPressed()) k.keyboard->ReadKey();
      if (turn % 25 == 0) {
        k.screen.GotoXY(75, 1);
        k.screen.WriteChar(static_cast<uint8_t>('0' + turn / 25));
      }
      timer.WaitMs(40);
      k.Drain();
    }
    cpu += CpuSeconds() - c0;
    wall += double(timer.NowUs() - w0) / 1e6;
  }
  state.counters["cpu_percent"] = 100 * cpu / wall;
}
BENCHMARK(BM_IdleLoopCpu)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kolvarn::linux_platform
