// The claimed score of the Cabrillo export against the score table the program
// itself writes: a realistic log is logged QSO by QSO with the program's own
// logging step, closed with its own score table, then exported.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <tuple>
#include <string>

#include "core/logging.h"
#include "actions/entry_actions.h"
#include "display/entry_fields.h"
#include "model/program.h"
#include "fake_platform.h"
#include "logfile/export_command.h"
#include "logfile/qso_log.h"
#include "logfile/export_log.h"
#include "logfile/export_score.h"
#include "logfile/log_format.h"
#include "core/quit.h"
#include "logfile/score_table.h"
#include "rules/bands.h"
#include "rules/call_analysis.h"
#include "rules/reference_files.h"
#include "setup/reference_loading.h"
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
    // A home station sends its oblast, as the operator set it up.
    if (p.contest.FixedExchange && !source.Qsos.empty()) p.setup.SentNumber = source.Qsos[0].Sent();
    WriteLogHeader(p);
    for (const ExportQso& q : source.Qsos) {
      p.setup.Band = static_cast<uint8_t>(q.Logged.Band);
      p.setup.Mode = static_cast<uint8_t>(q.Logged.Mode);
      p.contest.WorkedColumn = static_cast<uint8_t>(WorkedColumnOf(q.Logged.Band, q.Logged.Mode));
      static constexpr const char* kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
      char date[8];
      (void)std::snprintf(date, sizeof date, "%s.%02d", kMonths[q.Month() - 1], q.Day() % 100);
      p.clock.DateText = date;
      p.clock.YearText = std::to_string(q.Year());
      p.clock.HourText = q.Hour();
      p.clock.MinuteText = q.Minute();
      p.entry.Call = q.Call();
      p.entry.Rcvd = q.Rcvd();
      AnalyseCall(p.contest, p.ref, p.entry.Call);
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

    // The export reads back every QSO the program wrote, field for field: dupes,
    // '?' marks, 12-character calls, a closed log's end section.
    const ExportLog read = ReadExportLog(log);
    EXPECT_TRUE(read.Warnings.empty());
    EXPECT_TRUE(read.HasEndSection);
    ASSERT_EQ(read.Qsos.size(), source.Qsos.size());
    for (size_t i = 0; i < read.Qsos.size(); ++i) {
      const ExportQso& a = read.Qsos[i];
      const ExportQso& b = source.Qsos[i];
      EXPECT_EQ(std::make_tuple(a.Year(), a.Month(), a.Day(), a.Logged.Band, a.Logged.Mode, a.Hour(), a.Minute(), a.Call(),
                         a.SentReport, a.Sent(), a.RcvdReport, a.Rcvd()),
                std::make_tuple(b.Year(), b.Month(), b.Day(), b.Logged.Band, b.Logged.Mode, b.Hour(), b.Minute(), b.Call(),
                         b.SentReport, b.Sent(), b.RcvdReport, b.Rcvd()))
          << "QSO " << i + 1 << " " << b.Call();
    }

    // A multi-operator station names its operators, which the log does not hold.
    if (source.Head.Entry == "MOMB") WriteFileBytes("kolvarn.cfg", "OPERATORS = RK3AWL UA3AAA\r\n");
    std::ostringstream out, err;
    ASSERT_EQ(RunExportCommand({"cabrillo", LogFilePath(program.setup)}, out, err), kExportOk)
        << err.str();
    EXPECT_EQ(err.str(), "");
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
