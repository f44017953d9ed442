// From a VFO moved on the radio to its band on the operator's screen: the real
// binary on a pseudo-terminal, its radio Hamlib's dummy behind a real rigctld
// (as `rigctld -m 1`), the VFO moved with rigctld's own `F` command. Each move
// comes at a random phase of the program's poll, as a hand on the dial does.
//
// The binary is the one built beside this benchmark, or $KOLVARN_BINARY (to
// compare two builds on the same machine).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "pty_program.h"
#include "rigctld_process.h"

namespace kolvarn::testing {
namespace {

std::string Binary() { return BinaryUnderTest(KOLVARN_BINARY); }

constexpr int kMoves = 60;

// The status field as the program shows it: "RIG 14111.1 kHz".
std::string Status(uint64_t hz) {
  return "RIG " + std::to_string(hz / 1000) + "." + std::to_string(hz % 1000 / 100) + " kHz";
}

// The terminal is sent only the cells that change: the longest run of them is
// what to look for in the output.
std::string ChangedRun(const std::string& before, const std::string& after) {
  std::string best, run;
  for (size_t i = 0; i < after.size(); ++i) {
    if (i < before.size() && before[i] == after[i]) {
      run.clear();
    } else {
      run += after[i];
      if (run.size() > best.size()) best = run;
    }
  }
  return best;
}

void BM_RigMoveToScreen(benchmark::State& state) {
  RigctldProcess radio;
  if (!radio.Start()) {
    state.SkipWithError("rigctld is not installed or did not start");
    for (auto _ : state) {
    }
    return;
  }
  radio.Command("F 14025000\nM CW 500\n");
  ContestFolder folder(0);
  std::ofstream(folder.path() + "/kolvarn.cfg", std::ios::app)
      << "RIG_MODEL = 2\nRIG_DEVICE = 127.0.0.1:" << radio.port() << "\n";
  PtyProgram program(Binary(), folder.path());
  if (!program.Started() || !program.ToOperatingScreen()) {
    state.SkipWithError("the program did not reach the operating screen following the radio");
    for (auto _ : state) {
    }
    return;
  }
  std::mt19937 random(12060);
  std::uniform_int_distribution<int> phase_us(0, 250'000);
  std::vector<double> ms;
  std::string shown = Status(14025000);
  for (auto _ : state) {
    for (int i = 1; i <= kMoves; ++i) {
      // 14 and 21 MHz in turn, every digit another than before: 14000.0,
      // 21111.1, 14222.2, 21333.3...
      const uint64_t step = static_cast<uint64_t>(i % 4);
      const uint64_t hz = (i % 2 ? 21'000'000 : 14'000'000) + step * 111'100;
      const std::string expect = ChangedRun(shown, Status(hz));
      shown = Status(hz);
      program.Settle(phase_us(random) / 1000);
      program.Forget();
      const uint64_t t0 = MonotonicUs();
      if (!radio.Command("F " + std::to_string(hz) + "\n")) {
        state.SkipWithError("rigctld stopped answering");
        return;
      }
      if (!program.WaitForText(expect, 3000)) {
        state.SkipWithError("a move did not reach the screen within 3 s");
        return;
      }
      ms.push_back(double(MonotonicUs() - t0) / 1000);
    }
  }
  state.counters["p50_ms"] = Percentile(ms, 0.50);
  state.counters["p99_ms"] = Percentile(ms, 0.99);
  state.counters["max_ms"] = Percentile(ms, 1.0);
}
BENCHMARK(BM_RigMoveToScreen)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace kolvarn::testing
