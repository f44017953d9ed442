// Keystroke to echo on the real binary through a pseudo-terminal: a letter
// written to the terminal, timed until the program has drawn it, on the
// operating screen with a 4500-QSO log replayed; idle and while a CW message
// goes out (the letters are typed ahead into the call field). Then the idle
// program's wake-ups per second and share of a core.
//
// The binary is the one built beside this benchmark, or $KOLVARN_BINARY (to
// compare two builds on the same machine).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "pty_program.h"

namespace kolvarn::testing {
namespace {

std::string Binary() { return BinaryUnderTest(KOLVARN_BINARY); }

constexpr int kKeys = 200;

// Arguments: 0 idle, 1 while F1 is being sent.
void BM_KeystrokeToEcho(benchmark::State& state) {
  const bool sending = state.range(0) != 0;
  ContestFolder folder(4500);
  PtyProgram program(Binary(), folder.path());
  if (!program.Started() || !program.ToOperatingScreen()) {
    state.SkipWithError("the program did not reach the operating screen");
    for (auto _ : state) {
    }
    return;
  }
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
    if (!TimeTypedLetters(program, kKeys, us, start_message)) {
      state.SkipWithError("a key was not echoed within a second");
      return;
    }
  }
  state.counters["p50_ms"] = Percentile(us, 0.50) / 1000;
  state.counters["p99_ms"] = Percentile(us, 0.99) / 1000;
  state.counters["max_ms"] = Percentile(us, 1.0) / 1000;
}
BENCHMARK(BM_KeystrokeToEcho)->ArgName("sending")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)
    ->UseRealTime();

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
