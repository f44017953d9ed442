// The contest report of a full log (4500 QSOs): scoring the QSOs again and
// their figures as JSON, which a live dashboard builds for every request of
// its data, and the whole page with the charting library inlined.
#include <benchmark/benchmark.h>

#include <string>

#include "contest_log_generator.h"
#include "logfile/export_score.h"
#include "report/report_figures.h"
#include "report/report_json.h"
#include "report/report_page.h"
#include "scenario.h"

namespace {

struct FullLog {
  kolvarn::ReferenceTables ref;
  kolvarn::ReportSource source;
};

FullLog MakeFullLog() {
  kolvarn::testing::GeneratedLogOptions options;
  options.QsoCount = 4500;
  options.DxccList =
      kolvarn::testing::ReadFileOrEmpty(std::string(KOLVARN_SOURCE_DIR) + "/data/DXCC.lst");
  const std::string log = kolvarn::testing::GenerateContestLog(options);
  return FullLog{kolvarn::ExportReferenceTables(options.DxccList), kolvarn::ReportSourceOfLog(log)};
}

void BM_ReportDataJson4500(benchmark::State& state) {
  const FullLog full = MakeFullLog();
  size_t bytes = 0;
  for (auto _ : state) {
    const std::string json = kolvarn::ReportDataJson(full.source, full.ref);
    bytes = json.size();
    benchmark::DoNotOptimize(json.data());
  }
  state.counters["json_bytes"] = static_cast<double>(bytes);
}

void BM_ReportPage4500(benchmark::State& state) {
  const FullLog full = MakeFullLog();
  const std::string json = kolvarn::ReportDataJson(full.source, full.ref);
  size_t bytes = 0;
  for (auto _ : state) {
    const std::string page = kolvarn::ReportPage(json);
    bytes = page.size();
    benchmark::DoNotOptimize(page.data());
  }
  state.counters["page_bytes"] = static_cast<double>(bytes);
}

BENCHMARK(BM_ReportDataJson4500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportPage4500)->Unit(benchmark::kMillisecond);

}  // namespace
