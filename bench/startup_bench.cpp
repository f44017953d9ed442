// Start-up of the real binary on a pseudo-terminal: from starting the program
// in a contest folder with a log of N QSOs to the operating screen taking a
// key, the two start-up prompts (free memory, previous setup) answered the
// moment they show. Per size: the median of the starts and the bytes sent to
// the terminal; BM_StartUpLineFit then fits a line through the medians:
// the fixed cost and the cost per 1000 QSOs.
//
// The binary is the one built beside this benchmark, or $KOLVARN_BINARY.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "pty_program.h"

namespace kolvarn::testing {
namespace {

std::string Binary() { return BinaryUnderTest(KOLVARN_BINARY); }

// QSOs -> median start-up in ms, for the line fit.
std::map<int, double>& Medians() {
  static std::map<int, double> medians;
  return medians;
}

// One start: microseconds to the operating screen, or -1; adds the bytes the
// program wrote to the terminal meanwhile.
int64_t StartOnce(const ContestFolder& folder, uint64_t& bytes) {
  const uint64_t t0 = MonotonicUs();
  PtyProgram program(Binary(), folder.path());
  if (!program.Started() || !program.WaitForText("kB free memory", 20000)) return -1;
  program.Forget();
  program.Write(" ");
  if (!program.WaitForText("previous setup", 10000)) return -1;
  program.Forget();
  program.Write("\n");  // Ctrl+J: the previous setup
  if (!program.WaitForText("DL1ABC log:", 60000)) return -1;
  // The screen is up once a letter typed into the call field comes back.
  for (int tries = 0; tries < 1000; ++tries) {
    if (program.TimeToEcho("Z", "Z") >= 0) {
      const int64_t us = static_cast<int64_t>(MonotonicUs() - t0);
      bytes += program.BytesRead();
      return us;
    }
  }
  return -1;
}

void BM_StartUpToOperatingScreen(benchmark::State& state) {
  const int qsos = static_cast<int>(state.range(0));
  const ContestFolder folder(qsos);
  std::vector<double> ms;
  uint64_t bytes = 0;
  for (auto _ : state) {
    const int64_t us = StartOnce(folder, bytes);
    if (us < 0) {
      state.SkipWithError("the program did not reach the operating screen");
      return;
    }
    ms.push_back(double(us) / 1000);
    state.SetIterationTime(double(us) / 1e6);
  }
  const double median = Percentile(ms, 0.5);
  Medians()[qsos] = median;
  state.counters["median_ms"] = median;
  state.counters["terminal_kB"] = double(bytes) / 1000 / double(ms.size());
}
BENCHMARK(BM_StartUpToOperatingScreen)
    ->ArgName("qsos")->Arg(0)->Arg(1000)->Arg(4500)->Arg(10000)->Arg(20000)
    ->Iterations(7)->UseManualTime()->Unit(benchmark::kMillisecond);

// Least squares through the medians above (it runs after them).
void BM_StartUpLineFit(benchmark::State& state) {
  for (auto _ : state) {
  }
  const auto& m = Medians();
  if (m.size() < 2) {
    state.SkipWithError("fewer than two sizes were measured");
    return;
  }
  double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (const auto& [qsos, ms] : m) {
    const double x = qsos / 1000.0;
    n += 1, sx += x, sy += ms, sxx += x * x, sxy += x * ms;
  }
  const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
  state.counters["fixed_ms"] = (sy - slope * sx) / n;
  state.counters["per_1000_qsos_ms"] = slope;
}
BENCHMARK(BM_StartUpLineFit)->Iterations(1);

}  // namespace
}  // namespace kolvarn::testing
