// Rewriting and rescoring a 4500-QSO log after an edit, including the durable
// replacement of the log file (temporary file, fsync, rename).
#include <benchmark/benchmark.h>

#include "contest_fixture.h"
#include "editing/rewrite.h"
#include "logfile/qso_log.h"
#include "fake_platform.h"
#include "log_generator.h"
#include "logfile/replay.h"
#include "scenario.h"

namespace kolvarn::testing {
namespace {

std::string DataFile(const char* name) {
  return ReadFileOrEmpty(std::string(KOLVARN_SOURCE_DIR) + "/data/" + name);
}

// kToDisk: RewriteLog as the editor runs it; otherwise only the rescoring and the
// text of the new log.
template <bool kToDisk>
void BM_Rewrite(benchmark::State& state) {
  TempDir dir;  // under /tmp, on the machine's disk here
  FakePlatform fake;
  auto p = std::make_unique<Program>(fake.platform());
  std::string dxcc = DataFile("DXCC.lst");
  PrepareContest(*p, "DL1ABC", dxcc.empty() ? std::string(kSmallDxccList) : dxcc,
                 state.range(1) ? DataFile("Stns.dta") : std::string());
  const int qsos = static_cast<int>(state.range(0));
  std::string lines;
  ReplayLogContent(ReplayRecordsOf(*p), GenerateQsoLines(qsos, 11), lines);
  if (static_cast<int>(p->contest.QsoSummaryList.size()) != qsos) {
    state.SkipWithError("summary list short");
    return;
  }
  for (auto _ : state) {
    if constexpr (kToDisk) {
      RewriteLog(*p);
    } else {
      const std::string text = RewriteLogContent(*p);
      benchmark::DoNotOptimize(text.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * qsos);
}

BENCHMARK_TEMPLATE(BM_Rewrite, true)->Args({4500, 1})->Args({4500, 0})->ArgNames({"qsos", "known"})->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Rewrite, false)->Args({4500, 1})->Args({4500, 0})->ArgNames({"qsos", "known"})->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kolvarn::testing
