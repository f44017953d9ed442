// The claimed score of the Cabrillo export against the score table the program
// itself writes: a realistic log is logged QSO by QSO with the program's own
// logging step, closed with its own score table, then exported.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "core/logging.h"
#include "core/program.h"
#include "fake_platform.h"
#include "logfile/export_command.h"
#include "logfile/export_log.h"
#include "logfile/export_score.h"
#include "logfile/log_format.h"
#include "logfile/quit.h"
#include "rules/bands.h"
#include "rules/call_analysis.h"
#include "rules/reference_files.h"
#include "scenario.h"

namespace kolvarn {
namespace {

using testing::FakePlatform;
using testing::ReadFileOrEmpty;
using testing::TempDir;
using testing::WriteFileBytes;

const std::string kData = std::string(KOLVARN_SOURCE_DIR) + "/tests/data/export/";

// The number behind "= " on the log's "FINAL SCORE:" line.
std::string FinalScoreLine(const std::string& log) {
  const size_t at = log.find("FINAL SCORE:");
  if (at == std::string::npos) return "";
  const size_t end = log.find("\r\n", at);
  return log.substr(at, end - at);
}

std::string ClaimedScoreLine(const std::string& cabrillo) {
  const size_t at = cabrillo.find("CLAIMED-SCORE: ");
  if (at == std::string::npos) return "";
  return cabrillo.substr(at + 15, cabrillo.find("\r\n", at) - at - 15);
}

class ExportAcceptance : public ::testing::Test {
 protected:
  // Logs every QSO of `source` live, as the main loop does after the last ENTER,
  // then quits the way the quit dialog closes the log.
  void LogLiveAndQuit(Program& p, const ExportLog& source) {
    WriteFileBytes("DXCC.lst", ReadFileOrEmpty(kData + "DXCC.lst"));
    p.contest.SummaryCapacity = kSummaryMax;
    BuildPrefixOblastMap(p.ref);
    BuildOblastList(p.ref);
    LoadDxccList(p.platform, p.ref);
    p.setup.OwnCall = source.Head.Station;
    p.setup.EntryCategory = source.Head.Entry;
    p.setup.OperatorName = source.Head.Name;
    AnalyseOwnCall(p.contest, p.ref, p.setup.OwnCall, p.setup.SentNumber);
    if (p.setup.SentNumber.empty()) p.setup.SentNumber = "001";
    WriteLogHeader(p);
    for (const ExportQso& q : source.Qsos) {
      p.setup.Band = static_cast<uint8_t>(q.Band);
      p.setup.Mode = static_cast<uint8_t>(q.Mode);
      p.contest.WorkedColumn = static_cast<uint8_t>(WorkedColumnOf(q.Band, q.Mode));
      p.clock.HourText = q.Hour;
      p.clock.MinuteText = q.Minute;
      p.entry.Call = q.Call;
      p.entry.Rcvd = q.Rcvd;
      AnalyseCall(p.screen, p.contest, p.ref, p.entry.Call, false);
      LogQso(p);
      StepSentNumber(p, 1);
    }
    WriteScoreTable(p);
  }

  TempDir dir;
  FakePlatform fake;
};

TEST_F(ExportAcceptance, ClaimedScoreIsTheFinalScoreQuitWrites) {
  for (const char* name : {"DL1ABC", "RK3AWL"}) {
    SCOPED_TRACE(name);
    const ExportLog source = ReadExportLog(ReadFileOrEmpty(kData + name + ".log"));
    ASSERT_FALSE(source.Qsos.empty());
    Program program(fake.platform());
    LogLiveAndQuit(program, source);

    const std::string log = ReadFileOrEmpty(LogFilePath(program.setup));
    const std::string final_line = FinalScoreLine(log);
    ASSERT_FALSE(final_line.empty()) << "no score table in the log";

    std::ostringstream out, err;
    ASSERT_EQ(RunExportCommand({"cabrillo", LogFilePath(program.setup)}, out, err), kExportOk)
        << err.str();
    const std::string claimed = ClaimedScoreLine(out.str());
    EXPECT_EQ(final_line.substr(final_line.rfind("= ") + 2), claimed) << final_line;
    EXPECT_EQ(claimed, std::to_string(FinalScore(program.contest)));
    EXPECT_GT(FinalScore(program.contest), 0);

    // Rescoring the closed log rebuilds the very score table the quit wrote.
    const ContestState rescored = RescoreLog(log, program.setup.OwnCall, ExportReferenceTables(
                                                 ReadFileOrEmpty("DXCC.lst")));
    EXPECT_EQ(FormatScoreTable(rescored), FormatScoreTable(program.contest));
  }
}

}  // namespace
}  // namespace kolvarn
