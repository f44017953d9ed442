// Start-up replay of a long log: 4500 QSOs, both modes, six bands.
#include <benchmark/benchmark.h>

#include "contest_fixture.h"
#include "fake_platform.h"
#include "log_generator.h"
#include "logfile/log_format.h"
#include "logfile/replay.h"
#include "scenario.h"
#include "setup/setup_sequence.h"

namespace kolvarn::testing {
namespace {

std::string DataFile(const char* name) {
  return ReadFileOrEmpty(std::string(KOLVARN_SOURCE_DIR) + "/data/" + name);
}

void CopyRecords(Program& to, const Program& from) {
  to.contest = from.contest;
  to.ref = from.ref;
  to.setup = from.setup;
  to.clock = from.clock;
  to.op = from.op;
  to.entry = from.entry;
}

// DL1ABC ready to log, with the shipped DXCC.lst (the small list without it)
// and, when `known`, the shipped Stns.dta.
void PrepareShipped(Program& base, bool known) {
  const std::string dxcc = DataFile("DXCC.lst");
  PrepareContest(base, "DL1ABC", dxcc.empty() ? std::string(kSmallDxccList) : dxcc,
                 known ? DataFile("Stns.dta") : std::string());
}

// The old log: the head of base's setup and `qsos` generated QSO lines.
std::string OldLog(const Program& base, int qsos) {
  return FormatLogHeader(base.setup) + GenerateQsoLines(qsos, 7);
}

// The headless core alone, and with the screen counter and key polling.
template <bool kWithScreen>
void BM_Replay(benchmark::State& state) {
  TempDir dir;
  FakePlatform fake;
  Program base(fake.platform());
  PrepareShipped(base, state.range(1) != 0);
  const int qsos = static_cast<int>(state.range(0));
  const std::string old_log = OldLog(base, qsos);
  for (auto _ : state) {
    state.PauseTiming();
    auto p = std::make_unique<Program>(fake.platform());
    CopyRecords(*p, base);
    std::string lines;
    lines.reserve(old_log.size());
    state.ResumeTiming();
    ReplayResult r;
    if constexpr (kWithScreen) {
      r = ReplayLog(*p, old_log, lines);
    } else {
      r = ReplayLogContent(ReplayRecordsOf(*p), old_log, lines);
    }
    benchmark::DoNotOptimize(lines.data());
    if (r.QsosReplayed != qsos) state.SkipWithError("QSOs lost in the replay");
  }
  state.SetItemsProcessed(state.iterations() * qsos);
}

BENCHMARK_TEMPLATE(BM_Replay, false)->Args({4500, 1})->Args({4500, 0})->ArgNames({"qsos", "known"})->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Replay, true)->Args({4500, 1})->Args({4500, 0})->ArgNames({"qsos", "known"})->Unit(benchmark::kMillisecond);

// The whole carry-over of the log at start-up as the operator waits for it:
// the old log read from the disk, replayed, copied durably to ".bak" and the
// new log put durably in its place.
void BM_StartNewLog(benchmark::State& state) {
  TempDir dir;
  FakePlatform fake;
  Program base(fake.platform());
  PrepareShipped(base, true);
  const int qsos = static_cast<int>(state.range(0));
  const std::string old_log = OldLog(base, qsos);
  base.progress.LogExists = true;
  for (auto _ : state) {
    state.PauseTiming();
    WriteFileBytes(LogFilePath(base.setup), old_log);
    auto p = std::make_unique<Program>(fake.platform());
    CopyRecords(*p, base);
    p->progress = base.progress;
    state.ResumeTiming();
    StartNewLog(*p);
    state.PauseTiming();
    if (p->contest.BandScore[7].QsosCw + p->contest.BandScore[7].QsosSsb != qsos)
      state.SkipWithError("QSOs lost in the carry-over");
    p.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * qsos);
}
BENCHMARK(BM_StartNewLog)->Arg(4500)->ArgName("qsos")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace kolvarn::testing
