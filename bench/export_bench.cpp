// Exporting a full contest log (4500 QSOs, the most the program keeps in memory):
// the whole command, from reading the log and DXCC.lst to the finished text.
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

#include "contest_log_generator.h"
#include "logfile/export_command.h"
#include "scenario.h"

namespace {

void ExportFullLog(benchmark::State& state, const char* format) {
  kolvarn::testing::TempDir dir;
  kolvarn::testing::GeneratedLogOptions options;
  options.QsoCount = 4500;
  // The entity list the program ships, as an operator's contest folder holds it.
  options.DxccList =
      kolvarn::testing::ReadFileOrEmpty(std::string(KOLVARN_SOURCE_DIR) + "/data/DXCC.lst");
  kolvarn::testing::WriteFileBytes("DL1ABC.log", kolvarn::testing::GenerateContestLog(options));
  kolvarn::testing::WriteFileBytes("DXCC.lst", options.DxccList);
  for (auto _ : state) {
    std::ostringstream out;
    std::ostringstream err;
    if (kolvarn::RunExportCommand({format, "DL1ABC.log"}, out, err) != kolvarn::kExportOk ||
        !err.str().empty()) {
      state.SkipWithError("export failed");
      break;
    }
    benchmark::DoNotOptimize(out.str().size());
  }
}

void BM_ExportCabrillo4500(benchmark::State& state) { ExportFullLog(state, "cabrillo"); }
void BM_ExportAdif4500(benchmark::State& state) { ExportFullLog(state, "adif"); }

BENCHMARK(BM_ExportCabrillo4500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportAdif4500)->Unit(benchmark::kMillisecond);

}  // namespace
