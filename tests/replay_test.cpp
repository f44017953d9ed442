// Replaying an old log into a new one at start-up.
#include <gtest/gtest.h>

#include "contest_fixture.h"
#include "logfile/log_format.h"
#include "logfile/replay.h"
#include "platform/keys.h"
#include "rules/reference_files.h"
#include "scenario.h"

namespace kolvarn::testing {
namespace {

class Replay : public Scenario {
 protected:
  void SetUp() override { PrepareContest(program, "DL1ABC"); }

  // Replays `old_log` and returns the rebuilt lines, split.
  std::vector<std::string> ReplayText(const std::string& old_log) {
    std::string lines;
    ReplayLogContent(ReplayRecordsOf(program), old_log, lines);
    return CrLfLines(lines);
  }

  static std::string Join(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += l + "\r\n";
    return out;
  }
};

TEST_F(Replay, SkipsHeadAndEndSectionAndRescoresEveryLine) {
  const std::string old_log =
      FormatLogHeader(program.setup) +
      Join({LogLine{.call = "OK1AA", .sent = "001", .rcvd = "005", .pts = " 3"}.Text(),
            LogLine{.band = "7  ", .mode = "SB", .time = "12:05", .call = "JA1XYZ", .sent = "002",
                    .rcvd = "017", .dxcc = "JA", .pts = " 5"}
                .Text(),
            "<END-OF-LOG>", "", "SCORE TABLE:", std::string(40, '-'),
            "Band         QSOs:   Points  DXCC  Obls", "           CW    SB",
            "1.8          0     0      0      0     0", "Total  QSOs:      2",
            "FINAL SCORE:      8 * (2 + 0) = 16", "<END-OF-FILE>"});
  const auto lines = ReplayText(old_log);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], (LogLine{.call = "OK1AA", .sent = "001", .rcvd = "005", .dxcc = "OK",
                               .pts = " 3"}.Text()));
  EXPECT_EQ(lines[1], (LogLine{.band = "7  ", .mode = "SB", .time = "12:05", .call = "JA1XYZ",
                               .sent = "002", .rcvd = "017", .dxcc = "JA", .pts = " 5"}
                           .Text()));
  ASSERT_EQ(program.contest.QsoSummaryList.size(), 2u);
  EXPECT_EQ(SummaryLineOf(program, 1),
            "MAR.177   SB 12:05 JA1XYZ       002  017   5 JA     ");
  EXPECT_EQ(program.contest.BandScore[7].QsosCw, 1);
  EXPECT_EQ(program.contest.BandScore[7].QsosSsb, 1);
  EXPECT_EQ(program.contest.BandScore[7].Points, 8);
  EXPECT_EQ(program.contest.BandScore[7].DxccMults, 2);
  // Operating resumes on the band and mode of the last line.
  EXPECT_EQ(program.setup.Band, 3);
  EXPECT_EQ(program.setup.Mode, kSsb);
  EXPECT_EQ(program.op.LastCall, "JA1XYZ");
}

TEST_F(Replay, OblastMarkIsDroppedAndSetAgainOnlyWhenStillUnknown) {
  const auto lines = ReplayText(Join({
      LogLine{.call = "UA3AAA", .rcvd = "XX ?", .pts = "10"}.Text(),  // still unknown
      LogLine{.call = "UA3BBB", .rcvd = "MA ?", .pts = "10"}.Text(),  // now a known oblast
  }));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].substr(56, 4), "XX ?");
  EXPECT_EQ(lines[0].substr(62, 4), "R1-6");
  EXPECT_EQ(lines[0].substr(68, 2), "  ");
  EXPECT_EQ(lines[1].substr(56, 4), "MA  ");
  EXPECT_EQ(lines[1].substr(68, 2), "MA");
  EXPECT_EQ(program.contest.BandScore[4].OblastMults, 1);
}

TEST_F(Replay, DupesStayDupesAndUnknownEntitiesScoreOnceTheListKnowsThem) {
  // Logged when DXCC.lst did not know OK: no points then.
  const auto lines = ReplayText(Join({
      LogLine{.time = "12:00", .call = "OK1AA", .pts = " -"}.Text(),
      LogLine{.time = "12:01", .call = "OK1AA", .pts = " -"}.Text(),
      LogLine{.mode = "SB", .time = "12:02", .call = "OK1AA", .pts = " -"}.Text(),
  }));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], (LogLine{.time = "12:00", .call = "OK1AA", .dxcc = "OK", .pts = " 3"}.Text()));
  EXPECT_EQ(lines[1], (LogLine{.time = "12:01", .call = "OK1AA", .pts = " -"}.Text()));
  // The other mode scores again but brings no new multiplier on the band.
  EXPECT_EQ(lines[2], (LogLine{.mode = "SB", .time = "12:02", .call = "OK1AA", .pts = " 3"}.Text()));
  EXPECT_EQ(program.contest.BandScore[4].QsosCw, 2);
  EXPECT_EQ(program.contest.BandScore[4].Points, 6);
}

TEST_F(Replay, CallAnalysisOfReplayedCalls) {
  struct Case {
    const char* call;
    uint16_t entity;
    bool home;
  };
  const Case cases[] = {
      {"R9/DL1ABC", 6, true},   // the key's last digit counts, not the digit before the slash
      {"UA9ABC", 4, true},      {"UA2FAA", 5, true},  {"UA1AAA", 6, true},
      {"UA1AAA/9", 4, true},    {"UA", 6, true},      {"R1ANA", 1, true},
      {"R1FJ", 2, true},        {"R1MV", 3, true},    {"R1XY", 6, true},
      {"DL1ABC", 7, false},     {"DL1ABC/JA1", 9, false},  {"D", 0, false},
      {"OK1ABCDEFGHIJ", 8, false},
  };
  for (const Case& c : cases) {
    const CallAnalysis a = AnalyseReplayedCall(program.ref, c.call);
    EXPECT_EQ(a.EntityIndex, c.entity) << c.call;
    EXPECT_EQ(a.IsHome, c.home) << c.call;
    EXPECT_TRUE(a.PredictedOblast.empty()) << c.call;
  }
}

TEST_F(Replay, NextSentNumberFollowsTheLastLine) {
  struct Case {
    const char* last_sent;
    const char* next;
    int serial;  // 0: unchanged
  };
  const Case cases[] = {{"041", "042", 42}, {"099", "100", 100}, {"009", "010", 10},
                        {"MA", "MA", 0},    {"1234", "1235", 1235},
                        // The serial stops at 9999, as when stepped while operating:
                        // the sent column holds four characters.
                        {"9999", "9999", 9999}};
  for (const Case& c : cases) {
    Program p(fake.platform());
    PrepareContest(p, "DL1ABC");
    p.op.SentSerial = 7;
    std::string lines;
    ReplayLogContent(ReplayRecordsOf(p), LogLine{.call = "OK1AA", .sent = c.last_sent}.Text(),
                     lines);
    EXPECT_EQ(p.setup.SentNumber, c.next) << c.last_sent;
    EXPECT_EQ(p.op.LastSent, c.last_sent) << c.last_sent;
    EXPECT_EQ(p.op.SentSerial, c.serial ? c.serial : 7) << c.last_sent;
  }
}

TEST_F(Replay, EmptyLogKeepsSentNumberAndRemembersNoonInWritelog) {
  program.setup.SentNumber = "017";
  program.setup.LoggingMode = kWritelog;
  std::string lines;
  const ReplayResult r =
      ReplayLogContent(ReplayRecordsOf(program), FormatLogHeader(program.setup), lines);
  EXPECT_TRUE(lines.empty());
  EXPECT_EQ(r.QsosReplayed, 0);
  EXPECT_EQ(program.setup.SentNumber, "017");
  EXPECT_EQ(program.op.LastSent, "017");
  EXPECT_EQ(program.op.LastHourText, "12");
  EXPECT_EQ(program.op.LastMinuteText, "00");
  EXPECT_TRUE(program.contest.QsoSummaryList.empty());
}

TEST_F(Replay, RemembersTheLastTimeAndDatesEachSummaryLine) {
  program.setup.LoggingMode = kWritelog;
  std::string lines;
  ReplayLogContent(ReplayRecordsOf(program),
                   Join({LogLine{.date = "DEC.31.2023", .time = "23:58", .call = "OK1AA"}.Text(),
                         LogLine{.date = "JAN.01.2024", .time = "00:07", .call = "OK1BB"}.Text()}),
                   lines);
  EXPECT_EQ(program.op.LastHourText, "00");
  EXPECT_EQ(program.op.LastMinuteText, "07");
  // The date of the last QSO, year included, is where the WRITELOG date prompt starts.
  EXPECT_EQ(program.clock.DateText, "JAN.01");
  EXPECT_EQ(program.clock.YearText, "2024");
  EXPECT_EQ(SummaryLineOf(program, 0).substr(0, 6), "DEC.31");
  EXPECT_EQ(SummaryLineOf(program, 1).substr(0, 6), "JAN.01");
}

TEST_F(Replay, ALastLineWithoutAYearKeepsTheYear) {
  program.clock.YearText = "2026";
  std::string lines;
  ReplayLogContent(ReplayRecordsOf(program),
                   Join({LogLine{.date = "DEC.31.2023", .call = "OK1AA"}.Text(),
                         "MAR.17       14   CW  21:32  UA3QD        599 027   599 TA  "}),
                   lines);
  EXPECT_EQ(program.clock.DateText, "MAR.17");
  EXPECT_EQ(program.clock.YearText, "2023");
}

TEST_F(Replay, ShortAndOddLinesAreSkipped) {
  const auto lines = ReplayText(Join({
      "MAR.17.2001  14   CW  12:00  OK1",                          // too short
      "MAR.17.2001  14   CW  12:00                               ",  // no call
      "Band totals for the day at 12:00, with the score noted, and more text to be long",
      LogLine{.call = "OK1AA"}.Text(),
  }));
  EXPECT_EQ(lines.size(), 1u);
  EXPECT_EQ(program.contest.QsoSummaryList.size(), 1u);
}

TEST_F(Replay, ReplayingTheRebuiltLogAgainGivesTheSameLog) {
  const std::string old_log = Join({
      LogLine{.call = "OK1AA", .pts = " 3"}.Text(),
      LogLine{.band = "21 ", .mode = "SB", .call = "UA3AAA", .rcvd = "MS", .pts = "10"}.Text(),
      LogLine{.band = "21 ", .mode = "SB", .call = "UA3AAA", .rcvd = "MS", .pts = "10"}.Text(),
      LogLine{.band = "1.8", .call = "UA9XX", .rcvd = "7", .pts = "10"}.Text(),
      LogLine{.band = "28 ", .call = "W1AW", .rcvd = "123"}.Text(),
  });
  std::string first;
  ReplayLogContent(ReplayRecordsOf(program), old_log, first);

  Program again(fake.platform());
  PrepareContest(again, "DL1ABC");
  std::string second;
  ReplayLogContent(ReplayRecordsOf(again), FormatLogHeader(again.setup) + first, second);
  EXPECT_EQ(second, first);
  EXPECT_EQ(again.contest.QsoSummaryList, program.contest.QsoSummaryList);
  EXPECT_EQ(again.contest.WorkedTable, program.contest.WorkedTable);
  for (size_t b = 1; b <= 7; ++b) EXPECT_EQ(again.contest.BandScore[b], program.contest.BandScore[b]);
}

// A line that ends (or turns blank) where its exchanges should stand: a torn
// last write, or columns cleared by hand. Its missing exchanges are written as
// "?", so the rebuilt line reads back as the same QSO on the next start instead
// of taking the DXCC label or the points for its exchanges; the next serial
// follows the last line that had one.
TEST_F(Replay, ExchangesMissingFromALineAreMarkedAndStayTheSame) {
  const std::string rcvd_cut = LogLine{.call = "JA1XYZ", .sent = "042"}.Text().substr(0, 56);
  const std::string both_blank = LogLine{.call = "UA3AAA"}.Text().substr(0, 46) + std::string(14, ' ');
  const std::string old_log = Join({LogLine{.call = "OK1AA", .sent = "041"}.Text(), rcvd_cut,
                                    both_blank});
  const auto first = ReplayText(old_log);
  ASSERT_EQ(first.size(), 3u);
  EXPECT_EQ(first[1].substr(46, 4), "042 ");
  EXPECT_EQ(first[1].substr(56, 4), "?   ");
  EXPECT_EQ(first[1].substr(62, 4), "JA  ");
  EXPECT_EQ(first[2].substr(46, 4), "?   ");
  EXPECT_EQ(first[2].substr(56, 4), "?  ?");  // a home call's oblast is unknown
  EXPECT_EQ(program.setup.SentNumber, "043");
  EXPECT_EQ(program.op.SentSerial, 43);

  Program again(fake.platform());
  PrepareContest(again, "DL1ABC");
  std::string second;
  ReplayLogContent(ReplayRecordsOf(again), Join(first), second);
  EXPECT_EQ(CrLfLines(second), first);
  EXPECT_EQ(again.setup.SentNumber, "043");
}

// Lines whose first word is shorter than a full date (typed without its year,
// a mark added by hand): eleven characters taken as the date would reach into
// the next fields and shift them in the rebuilt line on the next start, or put
// a ':' at its front so that it is no QSO line and is lost. The date is the
// first word; a word with a ':' is none, and the line keeps the date before it.
TEST_F(Replay, TheDateIsTheFirstWordOfTheLine) {
  const std::string rest = "14   CW  21:32  UA3QD        599 027   599 TA  ";
  const struct {
    std::string line;
    std::string date;
  } cases[] = {{"MAR.17       " + rest, "MAR.17     "},
               {std::string(10, ' ') + "R  " + rest, "R          "},
               {std::string(20, ' ') + "S:R  " + rest, "MAR.18.2001"}};
  for (const auto& c : cases) {
    Program p(fake.platform());
    PrepareContest(p, "DL1ABC");
    std::string first;
    ReplayLogContent(ReplayRecordsOf(p),
                     Join({LogLine{.date = "MAR.18.2001", .call = "OK1AA"}.Text(), c.line}), first);
    const auto lines = CrLfLines(first);
    ASSERT_EQ(lines.size(), 2u) << c.line;
    EXPECT_EQ(lines[1].substr(0, 11), c.date) << c.line;
    EXPECT_EQ(lines[1].substr(13, 3), "14 ") << c.line;
    EXPECT_EQ(lines[1].substr(22, 17), "21:32  UA3QD     ") << c.line;
    EXPECT_EQ(lines[1].substr(46, 14), "027   599 TA  ") << c.line;

    Program again(fake.platform());
    PrepareContest(again, "DL1ABC");
    std::string second;
    ReplayLogContent(ReplayRecordsOf(again), first, second);
    EXPECT_EQ(second, first) << c.line;
  }
}

// A remark typed into the log by hand, garbage, or a line with no call after
// the last QSO: none is a QSO, so none may set the band, mode, date or time the
// next QSOs are logged with after the restart.
TEST_F(Replay, LinesThatAreNoQsosChangeNothing) {
  const std::string last =
      LogLine{.date = "MAR.18.2001", .band = "21 ", .mode = "SB", .time = "13:45", .call = "OK1AA"}.Text();
  const std::string not_qsos[] = {
      "Conditions poor on 10 m this afternoon, the band opened at 15:30 to JA, fine.",
      "x#9~~~ 0 garbage garbage garbage 12:34 garbage garbage garbage garbage garbage",
      "MAR.19.2002  7    CW  14:00" + std::string(40, ' '),
  };
  for (const std::string& line : not_qsos) {
    Program p(fake.platform());
    PrepareContest(p, "DL1ABC");
    ASSERT_TRUE(IsQsoLine(line)) << line;
    std::string rebuilt;
    const ReplayResult result = ReplayLogContent(ReplayRecordsOf(p), Join({last, line}), rebuilt);
    EXPECT_EQ(result.QsosReplayed, 1) << line;
    EXPECT_EQ(CrLfLines(rebuilt).size(), 1u) << line;
    EXPECT_EQ(p.setup.Band, 5) << line;
    EXPECT_EQ(p.setup.Mode, kSsb) << line;
    EXPECT_EQ(p.clock.DateText, "MAR.18") << line;
    EXPECT_EQ(p.clock.YearText, "2001") << line;
    EXPECT_EQ(p.clock.HourText, "13") << line;
    EXPECT_EQ(p.clock.MinuteText, "45") << line;
  }
}

// Past the list's limit the counter goes on counting the QSOs read.
TEST_F(Replay, TheCounterCountsEveryQsoReadBeyondTheList) {
  program.contest.SummaryCapacity = 2;
  // Each line read takes 100 ms here (the counter is drawn at a bounded rate)
  // and drops one key; the check runs at the fourth line.
  for (const char typed : {'a', 'b', 'c'}) {
    fake.Pause(100);
    fake.Do([] {});
    fake.Press(static_cast<uint8_t>(typed));
  }
  fake.Pause(100);
  fake.Do([this] { EXPECT_EQ(fake.TextAt(16, 14, 22), "Reading log:    4 QSOs"); });
  std::string lines;
  ReplayLog(program,
            Join({LogLine{.call = "OK1AA"}.Text(), LogLine{.call = "OK1BB"}.Text(),
                  LogLine{.call = "OK1CC"}.Text(), LogLine{.call = "OK1DD"}.Text()}),
            lines);
  EXPECT_EQ(fake.PendingKeys(), 0u) << "the check ran";
  EXPECT_EQ(program.contest.QsoSummaryList.size(), 2u);
}

TEST_F(Replay, QsosBeyondAFullSummaryListStayInTheLog) {
  // The list holds what memory allows; the log file must still get every QSO,
  // or the next start-up would lose those past the limit for good.
  program.contest.SummaryCapacity = 2;
  const auto lines = ReplayText(Join({LogLine{.call = "OK1AA"}.Text(), LogLine{.call = "OK1BB"}.Text(),
                                      LogLine{.call = "OK1CC", .sent = "003"}.Text()}));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2].substr(29, 12), "OK1CC       ");
  EXPECT_EQ(program.contest.QsoSummaryList.size(), 2u);
  EXPECT_EQ(program.contest.BandScore[7].QsosCw, 3);
  EXPECT_EQ(program.op.LastCall, "OK1CC");
  EXPECT_EQ(program.setup.SentNumber, "004");
}

TEST_F(Replay, ScreenCounterAndKeysTypedMeanwhileAreDropped) {
  Type("AB");
  PressExt(key::kF1);
  std::string lines;
  ReplayLog(program,
            Join({LogLine{.call = "OK1AA"}.Text(), LogLine{.call = "OK1BB"}.Text(),
                  LogLine{.call = "OK1CC"}.Text(), LogLine{.call = "OK1DD"}.Text()}),
            lines);
  EXPECT_EQ(fake.PendingKeys(), 0u);
  EXPECT_EQ(fake.TextAt(16, 14, 13), "Reading log: ");
  EXPECT_EQ(program.contest.QsoSummaryList.size(), 4u);
}

}  // namespace
}  // namespace kolvarn::testing
