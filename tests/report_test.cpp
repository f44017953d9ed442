// The contest report's figures, its JSON and the page it is inlined into.
#include <gtest/gtest.h>

#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "contest_log_generator.h"
#include "logfile/export_score.h"
#include "report/report_command.h"
#include "report/report_figures.h"
#include "report/report_json.h"
#include "report/report_page.h"
#include "scenario.h"

namespace kolvarn {
namespace {

// The path starts at KOLVARN_SOURCE_DIR, not at the working directory: the command tests read
// fixtures while using bare names for files of their own.
std::string Fixture(const std::string& name) {
  return testing::ReadFileOrEmpty(std::string(KOLVARN_SOURCE_DIR) + "/tests/data/report/" + name);
}

// Takes HH:MM with two digits each, skipping the character between them unchecked: "22:10" gives
// 22 * 60 + 10 = 1330. Added to kMar17 it gives the absolute minute the figures use.
int Minute(const std::string& hhmm) {
  return std::stoi(hhmm.substr(0, 2)) * 60 + std::stoi(hhmm.substr(3, 2));
}

// 2001-03-17 00:00 UTC in minutes since 1970.
constexpr int64_t kMar17 = 11398LL * 1440;

// Nine QSOs made to show each figure: a dupe on the same band and mode, the
// same call again on SSB (no dupe), a band change, a serial left out (006) and
// one sent twice (007), a 50-minute gap (an off-time) and a 30-minute one (not).
TEST(ReportFigures, HandMadeLogHasItsKnownFigures) {
  const std::string log = Fixture("DL1ABC.log");
  const ReferenceTables ref = ExportReferenceTables(Fixture("DXCC.lst"));
  const ReportFigures f = ComputeReportFigures(ReportSourceOfLog(log), ref);

  EXPECT_EQ(f.Station.Call, "DL1ABC");
  ASSERT_EQ(f.Qsos.size(), 9u);
  EXPECT_EQ(f.ClaimedScore, 288);  // 36 points x (6 DXCC + 2 oblasts)
  // The report must agree with the functions that score a log outside it, so the total and the
  // per-band counters are each compared with theirs.
  EXPECT_EQ(f.ClaimedScore, ClaimedScore(log, "DL1ABC", ref));
  EXPECT_EQ(f.Score, RescoreLog(log, "DL1ABC", ref).BandScore);
  // Score is indexed by band number: 3 is 7 MHz, 4 is 14 and 5 is 21. The counts include dupes: 3
  // + 1 on 14, 3 on 7 and 2 on 21 make all nine QSOs.
  const BandCounters& on14 = f.Score[4];
  EXPECT_EQ(on14.QsosCw, 3);
  EXPECT_EQ(on14.QsosSsb, 1);
  EXPECT_EQ(f.Score[3].QsosCw, 3);
  EXPECT_EQ(f.Score[5].QsosCw, 2);
  EXPECT_EQ(f.Dupes, 2);
  EXPECT_TRUE(f.Qsos[2].Dupe);
  EXPECT_FALSE(f.Qsos[3].Dupe);
  EXPECT_TRUE(f.Qsos[8].Dupe);

  EXPECT_EQ(f.Best10.Qsos, 3);
  EXPECT_EQ(f.Best10.Start, kMar17 + Minute("21:00"));
  EXPECT_EQ(f.Best60.Qsos, 5);
  EXPECT_EQ(f.Best60.Start, kMar17 + Minute("21:00"));
  // The clock hours 21, 22 and 23 hold 5 + 1 + 3 = 9 QSOs, so dupes count here too. ByMode[2] is
  // SSB.
  ASSERT_EQ(f.Hours.size(), 3u);
  EXPECT_EQ(f.Hours[0].Total, 5);
  EXPECT_EQ(f.Hours[0].ByBand[4], 4);
  EXPECT_EQ(f.Hours[0].ByBand[3], 1);
  EXPECT_EQ(f.Hours[0].ByMode[2], 1);
  EXPECT_EQ(f.Hours[1].Total, 1);
  EXPECT_EQ(f.Hours[2].Total, 3);

  ASSERT_EQ(f.OffTimes.size(), 1u);
  // The off-time runs from 22:10 to 23:00.
  EXPECT_EQ(f.OffTimes[0].Start, kMar17 + Minute("22:10"));
  EXPECT_EQ(f.OffTimes[0].Minutes, 50);
  ASSERT_EQ(f.SerialGaps.size(), 1u);
  // Both ends of a gap are inclusive, so a single missing serial has From equal to To.
  EXPECT_EQ(f.SerialGaps[0].From, 6);
  EXPECT_EQ(f.SerialGaps[0].To, 6);
  ASSERT_EQ(f.SerialRepeats.size(), 1u);
  EXPECT_EQ(f.SerialRepeats[0].Serial, 7);
  // Times is how often the serial was sent in all, not the number of extra sendings.
  EXPECT_EQ(f.SerialRepeats[0].Times, 2);

  // A run lasts until the band changes: four QSOs on 14, three on 7, then two on 21 from 23:05.
  ASSERT_EQ(f.BandRuns.size(), 3u);
  EXPECT_EQ(f.BandRuns[0].Qsos, 4);
  EXPECT_EQ(f.BandRuns[1].Band, 3);
  EXPECT_EQ(f.BandRuns[2].Start, kMar17 + Minute("23:05"));
  // The rise of the score and each multiplier's first QSO.
  EXPECT_EQ(f.Progress.back().Score, 288);
  EXPECT_EQ(f.Progress[4].DxccMults, 3);
  EXPECT_EQ(f.Qsos[0].NewOblast, "KG");  // KZ counts as KG
  EXPECT_EQ(f.Qsos[5].NewDxcc, "R9-0");
  // These two are the oblast part of the 6 + 2 multipliers in the claimed score.
  ASSERT_EQ(f.Oblasts.size(), 2u);
  EXPECT_EQ(f.Oblasts[0].Code, "KG");
  EXPECT_EQ(f.Oblasts[0].ByBand[4], 1);
  // A log read from a file names no other PC and sets no OperatorOf, so neither grouping is
  // filled.
  EXPECT_TRUE(f.Pcs.empty());
  EXPECT_TRUE(f.Operators.empty());
}

// Beyond the 4500 QSOs the program keeps in memory the log goes on, and so
// does the report; its score is the one a start-up on the log computes.
TEST(ReportFigures, LongGeneratedLogKeepsEveryQsoAndTheRescoredScore) {
  testing::GeneratedLogOptions options;
  options.QsoCount = 4700;
  options.DxccList = Fixture("DXCC.lst");
  const std::string log = testing::GenerateContestLog(options);
  const ReferenceTables ref = ExportReferenceTables(options.DxccList);
  const ReportFigures f = ComputeReportFigures(ReportSourceOfLog(log), ref);
  ASSERT_EQ(f.Qsos.size(), 4700u);
  EXPECT_EQ(f.Score, RescoreLog(log, options.OwnCall, ref).BandScore);
  EXPECT_EQ(f.ClaimedScore, ClaimedScore(log, options.OwnCall, ref));
  EXPECT_EQ(f.Progress.back().Score, f.ClaimedScore);
  // A QSO without a usable time belongs to no hour but must still be counted, so the hours and
  // UntimedQsos together have to reach 4700.
  const int in_hours = std::accumulate(f.Hours.begin(), f.Hours.end(), 0,
                                       [](int n, const ReportHour& h) { return n + h.Total; });
  EXPECT_EQ(in_hours + f.UntimedQsos, 4700);
  // Makes sure the generated log has dupes, or the score comparisons above would not exercise
  // them.
  EXPECT_GT(f.Dupes, 0);
  // A 60-minute window can hold the best 10-minute one, and a clock hour is itself a 60-minute
  // window, so neither may beat Best60.
  EXPECT_GE(f.Best60.Qsos, f.Best10.Qsos);
  for (const ReportHour& h : f.Hours) EXPECT_LE(h.Total, f.Best60.Qsos);
}

TEST(ReportFigures, QsosOfOtherPcsAndTheirOperatorsAreGrouped) {
  ReportSource source = ReportSourceOfLog(Fixture("DL1ABC.log"));
  for (size_t i = 0; i < source.Qsos.size(); ++i) {
    // Picks indices 1, 4 and 7: three of the nine QSOs go to RUN2 and six keep the empty origin
    // that is shown as "this PC".
    if (i % 3 == 1) source.Qsos[i].Origin = QsoOrigin{"RUN2", i};
  }
  source.OperatorOf = [](const Qso& q) { return q.Origin.Station.empty() ? "DL1ABC" : "DL2XYZ"; };
  const ReportFigures f = ComputeReportFigures(source, ExportReferenceTables(Fixture("DXCC.lst")));
  ASSERT_EQ(f.Pcs.size(), 2u);
  // RUN2 comes first although it has fewer QSOs and the log opens with one of this PC's.
  EXPECT_EQ(f.Pcs[0].Name, "RUN2");
  EXPECT_EQ(f.Pcs[0].Qsos, 3);
  EXPECT_EQ(f.Pcs[1].Name, "this PC");
  EXPECT_EQ(f.Pcs[1].Qsos, 6);
  // A PC's hours cover the same span as the whole log's, so the two can be read index by index.
  EXPECT_EQ(f.Pcs[0].Hours.size(), f.Hours.size());
  // Score[7] is the total over the bands. Points add up across PCs, so a QSO counted twice or
  // dropped would show here.
  EXPECT_EQ(f.Pcs[0].Points + f.Pcs[1].Points, f.Score[7].Points);
  ASSERT_EQ(f.Operators.size(), 2u);
  EXPECT_EQ(f.Operators[1].Name, "DL2XYZ");
  EXPECT_EQ(f.Operators[1].Qsos, 3);
}

TEST(ReportJson, TextsAreEscapedForAScriptElement) {
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"DL1ABC", R"("DL1ABC")"},
      {R"(a"b\c)", R"("a\"b\\c")"},
      {"</script><!--", R"("\u003c/script\u003e\u003c!--")"},
      {"a&b", R"("a\u0026b")"},
      {"\x1b[2J\n", R"("\u001b[2J\u000a")"},
      {"\xe2\x80\xa8", R"("\u2028")"},
      {"M\xc3\xbcller", "\"M\xc3\xbcller\""},
  };
  for (const auto& c : cases) EXPECT_EQ(JsonString(c.in), c.out) << c.in;
}

TEST(ReportPage, DataFromTheLogCannotLeaveItsElement) {
  ReportSource source = ReportSourceOfLog(Fixture("DL1ABC.log"));
  source.Station.Name = "</script><script>alert(1)</script>";
  // End tags match in either case. The lower-case search for the end below would miss this one,
  // but the check for '<' would not.
  source.Qsos[0].Call = "</SCRIPT>   ";
  source.Page = CodePage::k866;
  source.Station.Contest = "\x8a\x8e\x8b";  // "КОЛ" in code page 866
  const std::string json = ReportDataJson(source, ExportReferenceTables(Fixture("DXCC.lst")));
  EXPECT_NE(json.find("\"contest\":\"\xd0\x9a\xd0\x9e\xd0\x9b\""), std::string::npos);
  const std::string page = ReportPage(json);
  const std::string open = "<script type=\"application/json\" id=\"report-data\">";
  const size_t start = page.find(open);
  ASSERT_NE(start, std::string::npos);
  const size_t end = page.find("</script>", start);
  const std::string inside = page.substr(start + open.size(), end - start - open.size());
  EXPECT_EQ(inside.find('<'), std::string::npos);
  // Needed beside the check above: an unescaped name would end the element early, leaving a
  // shortened text with no '<' in it. Finding the whole escaped name proves that the data was not
  // cut.
  EXPECT_NE(inside.find("\\u003c/script\\u003e\\u003cscript\\u003ealert(1)"), std::string::npos);
  // Even JSON handed over unescaped by another caller stays inside.
  const std::string raw = ReportPage(R"({"x":"</script><b>"})");
  // ReportPage itself replaces only '<', which is enough to keep an end tag from forming. In JSON
  // that character can stand only inside a string, so the escape leaves the data's meaning
  // unchanged.
  EXPECT_NE(raw.find(R"({"x":"\u003c/script>\u003cb>"})"), std::string::npos);
}

TEST(ReportPage, IsOneFileWithTheLibraryAndTheLiveUrlAsAnAttribute) {
  const std::string page = ReportPage("{}");
  // rfind with position 0 matches only at the very start of the page.
  EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
  EXPECT_EQ(page.find("kolvarn:"), std::string::npos);  // every mark replaced
  EXPECT_NE(page.find("echarts"), std::string::npos);
  EXPECT_EQ(page.find("src=\"http"), std::string::npos);
  // The quote in this URL would close the attribute and the bracket the tag, so both must arrive
  // as entities.
  const std::string live = LiveReportPage("data.json?x=\"><script>", 2000);
  EXPECT_NE(live.find("data-live-url=\"data.json?x=&quot;&gt;&lt;script&gt;\" data-refresh-ms=\"2000\""),
            std::string::npos);
}

struct CommandResult {
  int status;
  std::string out;
  std::string err;
};

// Runs the command within the test process; args holds only what follows the program name.
CommandResult RunReport(const std::vector<std::string>& args) {
  std::ostringstream out;
  std::ostringstream err;
  const int status = RunReportCommand(args, out, err);
  return {status, out.str(), err.str()};
}

// Status 2 is for a command line that cannot be understood, 1 for a file that cannot be used.
// Messages are matched as parts of the error text.
TEST(ReportCommand, BadCommandLinesAndUnreadableFilesFailWithAReason) {
  testing::TempDir dir;
  testing::WriteFileBytes("DL1ABC.log", Fixture("DL1ABC.log"));
  testing::WriteFileBytes("notes.txt", "just some text\r\n");
  const struct {
    std::vector<std::string> args;
    int status;
    std::string message;
  } cases[] = {
      {{}, 2, "no log file given"},
      {{"DL1ABC.log", "more.log"}, 2, "too many arguments"},
      {{"--bogus", "DL1ABC.log"}, 2, "unknown option '--bogus'"},
      {{"--codepage", "1252", "DL1ABC.log"}, 2, "unknown code page '1252'"},
      {{"DL1ABC.log", "--dxcc"}, 2, "needs a file name"},
      {{"none.log"}, 1, "cannot read none.log: No such file or directory"},
      {{"notes.txt"}, 1, "not a contest log"},
      {{"--dxcc", "none.lst", "DL1ABC.log"}, 1, "cannot read none.lst"},
  };
  for (const auto& c : cases) {
    const CommandResult r = RunReport(c.args);
    EXPECT_EQ(r.status, c.status) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // A failed run writes nothing to the output stream, so an error cannot be mistaken for a page.
    EXPECT_TRUE(r.out.empty()) << c.message;
  }
}

// The page scores with the DXCC.lst beside the log, and shows the head's text
// in the code page kolvarn.cfg names there, as the logger showed it.
TEST(ReportCommand, TakesDxccListAndCodePageFromTheLogsFolder) {
  testing::TempDir dir;
  std::string log = Fixture("DL1ABC.log");
  const std::string name = "Name     : Hans Mueller";
  // If the fixture lost this exact line, find would return npos and replace would throw.
  log.replace(log.find(name), name.size(), "Name     : \x8a\x8e\x8b");  // "КОЛ" in code page 866
  testing::WriteFileBytes("DL1ABC.log", log);
  // A missing DXCC.lst beside the log is only a warning with status 0, unlike a list named with
  // --dxcc, which must be readable.
  const CommandResult without = RunReport({"--json", "DL1ABC.log"});
  EXPECT_EQ(without.status, 0);
  EXPECT_NE(without.err.find("DXCC.lst not found"), std::string::npos);
  // With no kolvarn.cfg the three bytes are read as code page 437; the same bytes become Cyrillic
  // once the file names 866.
  EXPECT_NE(without.out.find("\"name\":\"\xc3\xa8\xc3\x84\xc3\xaf\""), std::string::npos);  // 437: èÄï

  testing::WriteFileBytes("DXCC.lst", Fixture("DXCC.lst"));
  testing::WriteFileBytes("kolvarn.cfg", "CODEPAGE = 866\n");
  const CommandResult with = RunReport({"DL1ABC.log"});
  EXPECT_EQ(with.status, 0);
  // With the list now in place the warning must be gone too.
  EXPECT_TRUE(with.err.empty()) << with.err;
  EXPECT_EQ(with.out.rfind("<!DOCTYPE html>", 0), 0u);
  EXPECT_NE(with.out.find("\"claimed\":288"), std::string::npos);
  EXPECT_NE(with.out.find("\"name\":\"\xd0\x9a\xd0\x9e\xd0\x9b\""), std::string::npos);
}

}  // namespace
}  // namespace kolvarn
