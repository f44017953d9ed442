// Per-keystroke and per-QSO work of the contest rules on the shipped data:
// the dupe check on a table of 5000 known stations plus worked calls, and the
// call analysis (key, home rules, DXCC.lst scan) of real calls.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "fake_platform.h"
#include "platform/files.h"
#include "rules/call_analysis.h"
#include "rules/reference_files.h"
#include "rules/scoring.h"

namespace kolvarn {
namespace {

std::string DataPath(const char* name) { return std::string(KOLVARN_SOURCE_DIR) + "/data/" + name; }

// The calls of the shipped Stns.dta, in file order.
const std::vector<std::string>& ShippedCalls() {
  static const std::vector<std::string> calls = [] {
    std::vector<std::string> out;
    const auto content = ReadWholeFile(DataPath("Stns.dta"));
    if (!content) return out;
    for (const std::string& line : SplitLines(*content)) {
      size_t pos = 0;
      while (pos < line.size()) {
        size_t end = line.find(' ', pos);
        if (end == std::string::npos) end = line.size();
        if (end > pos) out.push_back(line.substr(pos, end - pos));
        pos = end + 1;
      }
    }
    return out;
  }();
  return calls;
}

std::string Padded(std::string call) {
  call.resize(12, ' ');
  return call;
}

// Known stations from Stns.dta plus `worked` logged calls that are not among them.
ContestState TableWith(int worked) {
  ContestState contest;
  testing::FakePlatform fake;
  const std::string stns = *ReadWholeFile(DataPath("Stns.dta"));
  for (const std::string& line : SplitLines(stns)) AddKnownStations(contest, fake.platform().memory, line);
  for (int i = 0; i < worked; ++i) {
    CheckAndMarkWorked(contest, Padded("DX" + std::to_string(i % 10) + "W" + std::to_string(1000 + i)), 17);
  }
  return contest;
}

void BM_CheckAndMarkWorked(benchmark::State& state) {
  const int worked = static_cast<int>(state.range(0));
  ContestState base = TableWith(worked);
  const std::vector<std::string>& calls = ShippedCalls();
  std::vector<std::string> probes;
  for (size_t i = 0; i < calls.size(); i += 7) probes.push_back(Padded(calls[i]));
  // A new call is logged on another band each turn: a lookup, and now and then an insert.
  for (int i = 0; i < 200; ++i) probes.push_back(Padded("ZX" + std::to_string(i) + "NEW"));
  ContestState contest = base;
  size_t k = 0;
  int column = 11;
  for (auto _ : state) {
    benchmark::DoNotOptimize(CheckAndMarkWorked(contest, probes[k], column));
    if (++k == probes.size()) {
      k = 0;
      if (++column > 22) {
        state.PauseTiming();
        contest = base;
        column = 11;
        state.ResumeTiming();
      }
    }
  }
  state.counters["table"] = static_cast<double>(base.WorkedTable.size());
}
BENCHMARK(BM_CheckAndMarkWorked)->Arg(0)->Arg(1000);

// The dearest new call: it sorts first, so every record moves up one slot.
void BM_CheckAndMarkWorkedInsertFirst(benchmark::State& state) {
  ContestState contest = TableWith(999);
  const std::string first = Padded("0A0A");
  for (auto _ : state) {
    benchmark::DoNotOptimize(CheckAndMarkWorked(contest, first, 17));
    state.PauseTiming();
    contest.WorkedTable.erase(contest.WorkedTable.begin());
    state.ResumeTiming();
  }
  state.counters["table"] = static_cast<double>(contest.WorkedTable.size() + 1);
}
BENCHMARK(BM_CheckAndMarkWorkedInsertFirst);

// A log far beyond the limits: 20,000 distinct calls, 14,000 of them after
// the worked-call table is full, each one looked up and kept for the dupe
// check (the whole start-up replay's share of the dupe check).
void BM_CheckAndMarkWorkedBeyondTheTable(benchmark::State& state) {
  const int calls = static_cast<int>(state.range(0));
  std::vector<std::string> probes;
  probes.reserve(static_cast<size_t>(calls));
  for (int i = 0; i < calls; ++i) {
    probes.push_back(Padded("R" + std::to_string(i % 10) + "X" + std::to_string(i)));
  }
  for (auto _ : state) {
    ContestState contest;
    for (const std::string& call : probes) benchmark::DoNotOptimize(CheckAndMarkWorked(contest, call, 17));
    benchmark::DoNotOptimize(CheckAndMarkWorked(contest, probes.back(), 17));  // a dupe, found
  }
  state.SetItemsProcessed(state.iterations() * calls);
}
BENCHMARK(BM_CheckAndMarkWorkedBeyondTheTable)->Arg(6000)->Arg(20000)->Unit(benchmark::kMillisecond);

void BM_AnalyseCall(benchmark::State& state) {
  testing::FakePlatform fake;
  ReferenceTables ref;
  BuildDxccTable(ref, *ReadWholeFile(DataPath("DXCC.lst")));
  BuildPrefixOblastMap(ref);
  const bool foreign_only = state.range(0) == 1;
  std::vector<std::string> calls;
  for (const std::string& c : ShippedCalls()) {
    if (!foreign_only || !IsHomeKey(ExtractDxccKey(c))) calls.push_back(c);
  }
  ContestState contest;
  size_t k = 0;
  for (auto _ : state) {
    AnalyseCall(contest, ref, calls[k]);
    benchmark::DoNotOptimize(contest.Analysis.EntityIndex);
    if (++k == calls.size()) k = 0;
  }
}
BENCHMARK(BM_AnalyseCall)->Arg(0)->Arg(1);

// A call no line holds: the whole index group of its first character is tried;
// with the plain scan of the texts, every line.
void BM_AnalyseCallUnknown(benchmark::State& state) {
  testing::FakePlatform fake;
  ReferenceTables ref;
  BuildDxccTable(ref, *ReadWholeFile(DataPath("DXCC.lst")));
  if (state.range(0) == 1) ref.DxccIndexedSize = 0;
  ContestState contest;
  for (auto _ : state) {
    AnalyseCall(contest, ref, "QQ1ABC");
    benchmark::DoNotOptimize(contest.Analysis.EntityIndex);
    AnalyseCall(contest, ref, "ZZ0ZZ");
    benchmark::DoNotOptimize(contest.Analysis.EntityIndex);
  }
}
BENCHMARK(BM_AnalyseCallUnknown)->Arg(0)->Arg(1);

}  // namespace
}  // namespace kolvarn
