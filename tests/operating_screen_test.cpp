#include "display/call_checks.h"
#include "actions/band_mode.h"
#include "actions/clock_tick.h"
#include "actions/typed_call.h"
#include "display/operating_screen.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "rules/bands.h"
#include "contest_fixture.h"
#include "scenario.h"
#include "screen/screen_kit.h"

namespace kolvarn {
namespace {

using testing::ListSummaryLines;
using testing::Scenario;

// The check-call list under the full check list's first row.
constexpr Rect kCheckCallList = area::CheckCallArea(kFullCheckList.top);

// The record is blank-filled first, so a short call keeps trailing spaces and unmarked columns
// read as not worked. The call takes the first 10 characters and the marks the next 12; longer
// input is cut to fit.
WorkedRecord Record(std::string_view call, std::string_view marks = "") {
  WorkedRecord r;
  r.fill(' ');
  std::copy_n(call.begin(), std::min<size_t>(call.size(), 10), r.begin());
  std::copy_n(marks.begin(), std::min<size_t>(marks.size(), 12), r.begin() + 10);
  return r;
}

// Marks string with '1' at one worked column (11..22).
std::string MarkAt(int column) {
  std::string marks(12, ' ');
  // Columns count from 1 over the whole record, and the marks follow the 10 characters of the
  // call. Column 17 therefore becomes index 6 here and lands at index 16 of the record.
  marks[static_cast<size_t>(column - 11)] = '1';
  return marks;
}

// Fixture for the screen tests. Call checks need a table in call order and a worked column that
// fits the band and mode, and the helpers below set these up; a test that fills the table out of
// order must call Sort before CheckTyped.
class OperatingScreenTest : public Scenario {
 protected:
  void SetUp() override {
    program.setup.OwnCall = "DL1ABC";
    program.contest.SummaryCapacity = kSummaryMax;
  }
  // WorkedColumn is stored apart from band and mode, so all three are set together. With only the
  // first two changed, the dupe check would go on looking at the old column.
  void SetBandMode(int band, int mode) {
    program.setup.Band = static_cast<uint8_t>(band);
    program.setup.Mode = static_cast<uint8_t>(mode);
    program.contest.WorkedColumn = static_cast<uint8_t>(WorkedColumnOf(band, mode));
  }
  void Sort() {
    auto& t = program.contest.WorkedTable;
    // Compares just the 10 characters of the call, so marks have no influence on the order. Blank
    // padding puts a call ahead of its own extensions: UA1ABC comes before UA1ABCD.
    std::sort(t.begin(), t.end(), [](const WorkedRecord& a, const WorkedRecord& b) {
      return std::string_view(a.data(), 10) < std::string_view(b.data(), 10);
    });
  }
  void CheckTyped(std::string call) {
    program.entry.Call = std::move(call);
    // The cursor counts from 1 and stands behind the last character, as it does after real typing:
    // "UA" gives 3.
    program.entry.Cursor = static_cast<uint8_t>(program.entry.Call.size() + 1);
    RefreshCallChecks(program);
  }
  std::string Dump() { return fake.ScreenDump(); }
};

TEST_F(OperatingScreenTest, DrawsTheWholeLayout) {
  program.op.SentSerial = 5;
  DrawOperatingScreen(program);
  EXPECT_EQ(fake.TextAt(30, 1, 18), "KOLVARN DX CONTEST");
  EXPECT_EQ(fake.FgAt(30, 1), 3);
  EXPECT_EQ(fake.BgAt(30, 1), 0);
  EXPECT_EQ(fake.TextAt(68, 1, 12), "Alt+H = HELP");
  EXPECT_EQ(fake.FgAt(68, 1), 7);
  const int block_colours[3] = {15, 9, 12};
  for (int row = 1; row <= 3; ++row) {
    EXPECT_EQ(fake.TextAt(1, row, 12), std::string(12, '\xDB'));
    EXPECT_EQ(fake.FgAt(12, row), block_colours[row - 1]);
  }
  EXPECT_EQ(fake.TextAt(19, 2, 4), "QSOs");
  EXPECT_EQ(fake.TextAt(15, 3, 8), "per Mult");
  EXPECT_EQ(fake.TextIn(area::kQsosPerMult, 1, 4), " 0.0");
  EXPECT_EQ(fake.TextAt(3, 4, 19), "Rate:     QSOs/Hour");
  EXPECT_EQ(fake.TextAt(25, 3, 29), "Band    QSOs:   Pts  DXCC Obl");
  EXPECT_EQ(fake.TextAt(32, 4, 7), "CW  SSB");
  for (int band = 1; band <= 6; ++band) {
    EXPECT_EQ(fake.TextAt(25, 4 + band, 3), PaddedBandLabel(band));
  }
  EXPECT_EQ(fake.TextAt(23, 2, 1), "\xC9");
  EXPECT_EQ(fake.TextAt(2, 12, 1), "\xC9") << "the log frame overwrites the score frame's bottom";
  EXPECT_EQ(fake.TextAt(54, 12, 1), "\xB8");
  EXPECT_EQ(fake.TextAt(54, 22, 1), "\xD9");
  EXPECT_EQ(fake.TextAt(7, 12, 13), " DL1ABC log: ");
  EXPECT_EQ(fake.TextAt(24, 11, 6), "TOTAL ");
  EXPECT_EQ(fake.BgAt(24, 11), 7);
  EXPECT_EQ(fake.TextAt(4, 13, 50), "Mc  Md  UT      Station      Sent Rec Pts DXCC Obl");
  EXPECT_EQ(fake.TextAt(3, 21, 16), " 14  CW   :  :  ");
  EXPECT_EQ(fake.FgAt(4, 21), 1);
  EXPECT_EQ(fake.BgAt(53, 21), 7);
  EXPECT_EQ(fake.TextIn(area::kStatusLine), " Ctrl+C for \"needed mult:");
  EXPECT_EQ(fake.FgAt(56, 21), 11);
  EXPECT_EQ(fake.TextAt(80, 21, 1), "\x18");
  EXPECT_EQ(fake.FgAt(80, 21), 11);
  EXPECT_NE(fake.Row(23), std::string(80, ' ')) << "CW shows the function-key bar";
  EXPECT_EQ(fake.BgAt(1, 12), 0);
  EXPECT_EQ(fake.BgAt(40, 15), 1);
  EXPECT_EQ(program.op.SentSerial, 5) << "drawing leaves the serial alone";
}

TEST_F(OperatingScreenTest, WritelogSsbLayout) {
  program.setup.LoggingMode = kWritelog;
  program.setup.Mode = kSsb;
  program.setup.Band = 2;
  program.contest.FixedExchange = true;
  program.op.SentSerial = 5;
  program.keyer.HalfBaud = true;
  DrawOperatingScreen(program);
  EXPECT_EQ(fake.TextAt(area::kWritelogLabel, 13), "WRITELOG mode");
  EXPECT_EQ(fake.FgAt(area::kWritelogLabel), 15);
  EXPECT_EQ(fake.TextAt(area::kRateLabel, 5), "     ");
  EXPECT_EQ(fake.TextIn(area::kStatusLine), std::string(25, ' '));
  EXPECT_EQ(fake.TextIn(area::kEntryLine, 1, 10), " 3.5 SB   ");
  EXPECT_EQ(fake.Row(24), std::string(80, ' ')) << "no function keys in SSB";
  EXPECT_TRUE(program.keyer.HalfBaud) << "drawing changes no setting";
  EXPECT_EQ(program.op.SentSerial, 5) << "a fixed exchange is not stepped";
}

TEST_F(OperatingScreenTest, ScoreTableAndQsosPerMultiplier) {
  auto& score = program.contest.BandScore;
  score[4] = {7, 3, 25, 2, 1};
  score[5] = {0, 0, 0, 0, 0};
  score[7] = {7, 3, 25, 2, 1};
  DrawScoreTable(program);
  EXPECT_EQ(fake.TextIn(area::kScoreRows, 4), "    7    3    25   2   1 ");
  EXPECT_EQ(fake.BgIn(area::kScoreRows, 4), 7) << "the current band stands out";
  EXPECT_EQ(fake.FgIn(area::kScoreRows, 4), 1);
  EXPECT_EQ(fake.TextIn(area::kScoreRows, 5), "    0    0     0   0   0 ");
  EXPECT_EQ(fake.BgIn(area::kScoreRows, 5), 1);
  EXPECT_EQ(fake.FgIn(area::kScoreRows, 5), 7);
  EXPECT_EQ(fake.TextIn(area::kScoreTotals, 1, 24), "   7    3    25   2   1 ");
  EXPECT_EQ(fake.BgIn(area::kScoreTotals), 7);
  EXPECT_EQ(fake.TextIn(area::kQsosPerMult), " 3.3 ") << "10 QSOs over 3 multipliers, truncated";

  struct Case {
    int qsos, dxcc, oblasts;
    const char* shown;
  } cases[] = {{0, 0, 0, " 0.0"}, {25, 0, 0, " 0.0"}, {99, 4, 5, "11.0"}, {7, 2, 1, " 2.3"},
               {150, 1, 0, "150."}};
  for (const Case& c : cases) {
    score[7] = {c.qsos, 0, 0, c.dxcc, c.oblasts};
    DrawScoreTable(program);
    EXPECT_EQ(fake.TextIn(area::kQsosPerMult, 1, 4), c.shown) << c.qsos << "/" << c.dxcc + c.oblasts;
  }
}

// A log far beyond the limits (20,000 QSOs): numbers too wide for their
// columns are abbreviated, so no row wraps into the next and the TOTAL row
// does not scroll itself away.
TEST_F(OperatingScreenTest, ScoreTableKeepsHugeCountsInsideTheirWindows) {
  auto& score = program.contest.BandScore;
  struct Case {
    BandCounters band4, total;
    const char* band_row;   // 25 columns from 29 on row 8
    const char* total_row;  // 24 columns from 30 on row 11
  } cases[] = {
      {{9999, 9999, 99999, 340, 92}, {9999, 9999, 99999, 340, 92},  // the widest that fit as they are
       " 9999 9999 99999 340  92 ", "9999 9999 99999 340  92 "},
      {{20000, 0, 100000, 300, 92}, {20000, 1500, 123456, 1800, 552},
       "20000    0  100k 300  92 ", " 20k 1500  123k  1k 552 "},
      {{99999, 99999, 9999999, 9999, 9999}, {99999, 99999, 99999999, 9999, 9999},
       "99999  99k 9999k  9k  9k ", " 99k  99k   99M  9k  9k "},
  };
  for (const Case& c : cases) {
    score[4] = c.band4;
    score[5] = c.band4;
    score[7] = c.total;
    DrawScoreTable(program);
    EXPECT_EQ(fake.TextIn(area::kScoreRows, 4), c.band_row);
    EXPECT_EQ(fake.TextIn(area::kScoreRows, 5), c.band_row) << "nothing wrapped into the next band";
    EXPECT_EQ(fake.TextIn(area::kScoreTotals, 1, 24), c.total_row) << "a row that scrolled away reads blank";
    EXPECT_EQ(fake.TextAt(54, 11, 1), " ");
  }
}

TEST_F(OperatingScreenTest, PartialCheckListHoldsThirtyFourCallsInTwoColumns) {
  SetBandMode(4, kCw);
  for (int i = 0; i < 40; ++i) {
    const std::string call = "UA" + std::to_string(i / 10) + "A" + static_cast<char>('A' + i % 10);
    program.contest.WorkedTable.push_back(Record(call, i % 2 ? MarkAt(17) : MarkAt(18)));
  }
  program.contest.WorkedTable.push_back(Record("DL1UA", MarkAt(17)));
  program.contest.WorkedTable.push_back(Record("DL1ABC", MarkAt(17)));
  Sort();
  CheckTyped("UA");
  // Table order: DL1UA first, then UA0AA..; 34 calls in all.
  EXPECT_EQ(fake.TextAt(56, 2, 11), "DL1UA      ");
  EXPECT_EQ(fake.FgAt(56, 2), 12) << "worked on 14 CW: light red";
  EXPECT_EQ(fake.TextAt(56, 3, 10), "UA0AA     ");
  EXPECT_EQ(fake.FgAt(56, 3), 7) << "worked on 14 SSB only: light grey";
  EXPECT_EQ(fake.TextAt(56, 18, 10), "UA1AF     ");
  EXPECT_EQ(fake.TextAt(70, 2, 10), "UA1AG     ");
  EXPECT_EQ(fake.TextAt(70, 18, 10), "UA3AC     ") << "the 34th call";
  EXPECT_EQ(fake.TextIn(area::kNeededMults), std::string(26, ' ')) << "no more than 34";
  EXPECT_EQ(fake.BgAt(56, 2), 1);
  EXPECT_FALSE(program.entry.IsDupe);
  EXPECT_EQ(fake.screen().CursorScreenX(), 22) << "cursor back in the call field";
  EXPECT_EQ(fake.screen().CursorScreenY(), 21);

  // With the oblast window the list shrinks to eight calls in rows 15-18.
  program.op.CheckListTop = 15;
  program.op.CheckListCapacity = 7;
  program.op.CheckListRows = 4;
  ClearWindow(fake.screen(), area::kRightColumn, 1, 7);
  CheckTyped("UA");
  EXPECT_EQ(fake.TextAt(56, 15, 10), "DL1UA     ");
  EXPECT_EQ(fake.TextAt(56, 18, 10), "UA0AC     ");
  EXPECT_EQ(fake.TextAt(70, 15, 10), "UA0AD     ");
  EXPECT_EQ(fake.TextAt(70, 18, 10), "UA0AG     ");
  EXPECT_EQ(fake.TextAt(56, 19, 10), "          ");
  EXPECT_EQ(fake.TextAt(56, 14, 10), "          ");
}

TEST_F(OperatingScreenTest, PartialCheckMatchesPositionsOneToNineAndStopsAtTheExactCall) {
  SetBandMode(4, kCw);
  auto& t = program.contest.WorkedTable;
  t.push_back(Record("ABCDEFGHUA"));  // "UA" at position 9
  // The star goes into column 11, while the current band and mode look at column 17, which is
  // blank. The call is in the table without having been worked here.
  t.push_back(Record("UA1ABC", "*"));
  t.push_back(Record("UA1ABCD"));
  t.push_back(Record("UA1ABCE"));
  t.push_back(Record("XUA1ABC"));
  Sort();
  CheckTyped("UA");
  EXPECT_EQ(fake.TextAt(56, 2, 10), "ABCDEFGHUA");
  EXPECT_EQ(fake.TextAt(56, 3, 10), "UA1ABC    ");

  CheckTyped("UA1ABC");
  // All four calls from UA1ABC onwards contain the typed text, yet the list ends at the exact
  // match. ABCDEFGHUA is gone too, as it does not contain the longer text.
  EXPECT_EQ(fake.TextAt(56, 2, 10), "UA1ABC    ");
  EXPECT_EQ(fake.TextAt(56, 3, 10), "          ") << "entries after the exact call are not listed";
  EXPECT_FALSE(program.entry.IsDupe) << "a known station is no dupe";

  // A one-character call lists nothing and leaves IsDupe alone.
  program.entry.IsDupe = true;
  // The two flags start with opposite values: IsDupe has to keep its true, whereas RcvdAutoFill
  // has to be switched on by the check.
  program.entry.RcvdAutoFill = false;
  CheckTyped("U");
  EXPECT_EQ(fake.TextAt(56, 2, 10), "          ");
  EXPECT_TRUE(program.entry.IsDupe);
  EXPECT_TRUE(program.entry.RcvdAutoFill);
}

TEST_F(OperatingScreenTest, DupeOnlyOnTheSameBandAndMode) {
  program.contest.WorkedTable.push_back(Record("DL2XYZ", MarkAt(WorkedColumnOf(4, kCw))));
  ListSummaryLines(program.contest, {
      "MAR.1714  CW 12:01 DL2XYZ       001  005   5 DL     ",
      "MAR.1714  SB 12:20 DL2XYZ       002  006   5        ",
      "MAR.1721  CW 12:30 DL3XYZ       003  007   5        ",
  });
  program.contest.Analysis.PredictedOblast = "MA";
  struct Case {
    int band, mode;
    bool dupe;
  } cases[] = {{4, kCw, true}, {4, kSsb, false}, {5, kCw, false}};
  for (const Case& c : cases) {
    SetBandMode(c.band, c.mode);
    CheckTyped("DL2XYZ");
    EXPECT_EQ(program.entry.IsDupe, c.dupe) << c.band << " " << c.mode;
    EXPECT_EQ(fake.TextIn(area::kDupeWindow, 1, 6), c.dupe ? " DUPE " : "      ");
    EXPECT_EQ(fake.FgIn(area::kDupeWindow), c.dupe ? 14 : 1);
    EXPECT_EQ(fake.BgIn(area::kDupeWindow), c.dupe ? 4 : 7);
    EXPECT_EQ(fake.TextIn(area::kNeededMults, 1, 23), c.dupe ? " Mc  MD  UT   Sent Rcvd" : std::string(23, ' '));
    EXPECT_EQ(fake.TextIn(area::kNeededMults, 2, 23), c.dupe ? " 14  CW 12:01 001  005 " : std::string(23, ' '));
    EXPECT_EQ(fake.FgAt(56, 2), c.dupe ? 12 : 7);
    if (c.dupe) {
      EXPECT_EQ(fake.FgAt(56, 20), 15) << "the earlier QSO in white";
    }
  }
  EXPECT_TRUE(program.contest.Analysis.PredictedOblast.empty());
}

TEST_F(OperatingScreenTest, HelpPanelKeepsTheListButStillWarnsOfADupe) {
  SetBandMode(4, kCw);
  program.help.HelpVisible = true;
  program.contest.WorkedTable.push_back(Record("DL2XYZ", MarkAt(17)));
  ClearWindow(fake.screen(), area::kRightPanel, 7, 0);
  fake.screen().Write("help text");
  CheckTyped("DL2XYZ");
  EXPECT_EQ(fake.TextIn(area::kRightPanel, 1, 9), "help text");
  EXPECT_TRUE(program.entry.IsDupe);
  EXPECT_EQ(fake.TextIn(area::kDupeWindow, 1, 6), " DUPE ");
}

TEST_F(OperatingScreenTest, RecentQsosAreBottomAligned) {
  auto line = [](int i) {
    return "MAR.1714  CW 12:0" + std::to_string(i) + " DL" + std::to_string(i) + "XYZ       00" +
           std::to_string(i) + "  005   5        ";
  };
  for (int i = 1; i <= 3; ++i) ListSummaryLines(program.contest, {line(i)});
  DrawRecentQsos(program);
  for (int row = 1; row <= 4; ++row) EXPECT_EQ(fake.TextIn(area::kRecentQsos, row), std::string(50, ' '));
  EXPECT_EQ(fake.TextIn(area::kRecentQsos, 5), "14  CW 12:01    DL1XYZ       001  005   5         ");
  EXPECT_EQ(fake.TextIn(area::kRecentQsos, 7, 12), "14  CW 12:03");
  EXPECT_EQ(fake.FgIn(area::kRecentQsos, 7), 7);
  EXPECT_EQ(fake.BgIn(area::kRecentQsos, 7), 1);

  for (int i = 4; i <= 9; ++i) ListSummaryLines(program.contest, {line(i)});
  DrawRecentQsos(program);
  EXPECT_EQ(fake.TextAt(20, 14, 6), "DL3XYZ") << "the last seven of nine";
  EXPECT_EQ(fake.TextAt(20, 20, 6), "DL9XYZ");

  program.contest.QsoSummaryList.clear();
  program.contest.RecentQsos.clear();
  DrawRecentQsos(program);
  EXPECT_EQ(fake.TextIn(area::kRecentQsos, 7), std::string(50, ' '));
}

TEST_F(OperatingScreenTest, RateGraphBars) {
  const std::string full = "\xDB\xDB";
  const std::string half = "\xDC\xDC";
  const std::string none = "  ";
  struct Case {
    int qsos;
    int rate;
    std::vector<std::string> rows_5_to_10;
  } cases[] = {
      {7, 42, {none, none, none, half, full, full}},
      {5, 30, {none, none, none, none, half, full}},
      {0, 0, {none, none, none, none, none, none}},
      {2, 12, {none, none, none, none, none, half}},
      {19, 114, {half, full, full, full, full, full}},
      {25, 150, {full, full, full, full, full, full}},
      {40, 240, {full, full, full, full, full, full}},
  };
  for (const Case& c : cases) {
    program.contest.MinuteQsoCounts.fill(0);
    program.contest.MinuteQsoCounts[3] = static_cast<uint8_t>(c.qsos);
    program.rate.LastRateBlock = 0;
    TickRateGraph(program, 12);  // slot 3 of block 2
    EXPECT_EQ(program.rate.Rate, c.rate);
    for (int row = 5; row <= 10; ++row) {
      EXPECT_EQ(fake.TextAt(8, row, 2), c.rows_5_to_10[static_cast<size_t>(row - 5)])
          << "rate " << c.rate << " row " << row;
    }
    EXPECT_EQ(fake.FgAt(8, 10), 6);
    EXPECT_EQ(program.contest.MinuteQsoCounts[3], 0) << "the new minute starts empty";
    EXPECT_EQ(fake.TextIn(area::kRateValue, 1, 3), (c.rate < 10 ? "  " : c.rate < 100 ? " " : "") +
                                        std::to_string(c.rate));
  }
  EXPECT_EQ(fake.TextIn(area::kRateAxis, 1, 18), "0\x1B\xC4\xC4\xC4\xC4\xC4min\xC4\xC4\xC4\xC4\xC4\x1A" "60");
  EXPECT_EQ(fake.FgIn(area::kRateAxis), 7);
}

TEST_F(OperatingScreenTest, RateGraphRedrawsThePreviousBlockInGrey) {
  program.contest.MinuteQsoCounts[1] = 5;
  TickRateGraph(program, 9);  // rate 30 in block 1
  EXPECT_EQ(fake.FgAt(5, 10), 6);
  program.contest.MinuteQsoCounts[2] = 2;
  TickRateGraph(program, 10);  // rate 42, block 2 starts
  EXPECT_EQ(fake.TextAt(5, 8, 2), "\xDC\xDC") << "block 1 now shows rate 42 too";
  EXPECT_EQ(fake.FgAt(5, 10), 7);
  EXPECT_EQ(fake.FgAt(8, 10), 6);
  EXPECT_EQ(program.rate.LastRateBlock, 2);
  const TextScreen ticked = fake.screen();
  fake.screen() = TextScreen();
  DrawRateGraph(program);
  for (int y = 1; y <= TextScreen::kRows; ++y) {
    for (int x = 1; x <= TextScreen::kCols; ++x) {
      EXPECT_EQ(fake.screen().At(x, y), ticked.At(x, y)) << "the whole graph drawn again, at " << x << "," << y;
    }
  }
}

TEST_F(OperatingScreenTest, BandStepsWrapAround) {
  DrawOperatingScreen(program);
  program.setup.Band = 6;
  StepBand(program, kBandUp);
  EXPECT_EQ(program.setup.Band, 1);
  EXPECT_EQ(fake.TextIn(area::kBandLabel, 1, 3), "1.8");
  EXPECT_EQ(program.op.LoopState, kRefresh);
  StepBand(program, kBandDown);
  EXPECT_EQ(program.setup.Band, 6);
  EXPECT_EQ(fake.TextIn(area::kBandLabel), "28  ");
  program.op.LoopState = kEditing;
  StepBand(program, kSameBand);
  EXPECT_EQ(program.setup.Band, 6);
  EXPECT_EQ(program.op.LoopState, kRefresh);
}

TEST_F(OperatingScreenTest, SetModeSwitchesTheBottomRows) {
  DrawOperatingScreen(program);
  program.keyer.HalfBaud = true;
  SetMode(program, kSsb);
  EXPECT_EQ(fake.TextIn(area::kModeLabel, 1, 2), "SB");
  EXPECT_EQ(fake.Row(23), std::string(80, ' '));
  EXPECT_EQ(fake.TextIn(area::kStatusLine), std::string(25, ' '));
  EXPECT_FALSE(program.keyer.HalfBaud);
  EXPECT_EQ(program.op.LoopState, kRefresh);
  SetMode(program, kCw);
  EXPECT_EQ(fake.TextIn(area::kModeLabel, 1, 2), "CW");
  EXPECT_NE(fake.Row(23), std::string(80, ' '));
  EXPECT_EQ(fake.screen().Background(), 7);
}

TEST_F(OperatingScreenTest, CheckCallListsEveryQsoWithTheFirstEightCharacters) {
  DrawOperatingScreen(program);
  ClearWindow(fake.screen(), 55, 2, 80, 20, 1, 7);
  fake.screen().Write("untouched");
  ListSummaryLines(program.contest, {
      "MAR.1714  CW 12:01 UA1ABCDE     001  005   5 UA     ",
      "MAR.1721  SB 12:20 UA1ABC       002  006   5        ",
      "MAR.1728  CW 12:30 UA1ABCDEF/P  003  MA ?  5        ",
  });
  program.entry.Call = "UA9XYZ";
  kolvarn::CheckCall(program);
  EXPECT_EQ(fake.TextIn(area::kRightPanel, 1, 9), "untouched") << "nothing matches: area unchanged";

  program.entry.Call = "UA1ABCDEXY";
  kolvarn::CheckCall(program);
  EXPECT_EQ(fake.TextIn(kCheckCallList, 1, 23), " Mc  MD  UT   Sent Rcvd");
  EXPECT_EQ(fake.TextIn(kCheckCallList, 2, 23), " 14  CW 12:01 001  005 ");
  EXPECT_EQ(fake.TextIn(kCheckCallList, 3, 23), " 28  CW 12:30 003  MA ?");
  EXPECT_EQ(fake.TextIn(kCheckCallList, 4, 23), std::string(23, ' '));
  EXPECT_EQ(fake.screen().Background(), 7);
}

TEST_F(OperatingScreenTest, CheckCallScrollsSoTheLastMatchesStayVisible) {
  for (int i = 0; i < 20; ++i) {
    ListSummaryLines(program.contest, {"MAR.1714  CW 12:" + std::to_string(10 + i) + " UA1ABC       0" +
                                       std::to_string(10 + i) + "  005   5        "});
  }
  program.entry.Call = "UA1ABC";
  kolvarn::CheckCall(program);
  EXPECT_EQ(fake.TextIn(kCheckCallList, 15, 23), " 14  CW 12:29 029  005 ");
  EXPECT_EQ(fake.TextIn(kCheckCallList, 16, 23), std::string(23, ' '));
}

TEST_F(OperatingScreenTest, OblastWindowShowsWhatIsStillNeeded) {
  for (int i = 1; i <= kOblastCount; ++i) {
    program.ref.OblastList[static_cast<size_t>(i)] =
        std::string{static_cast<char>('A' + (i - 1) / 26), static_cast<char>('A' + (i - 1) % 26)};
  }
  program.contest.OblastMultFlags[13][4] = true;
  program.contest.OblastMultFlags[14][5] = true;
  DrawOblastWindow(program);
  EXPECT_EQ(fake.TextIn(area::kOblastWindow), "  KOLVARN OBLASTs on 14:  ");
  EXPECT_EQ(fake.TextAt(55, 3, 5), "  AA ");
  EXPECT_EQ(fake.TextAt(57, 14, 2), "AL") << "twelve down each column";
  EXPECT_EQ(fake.TextAt(60, 3, 2), "AM");
  EXPECT_EQ(fake.FgAt(60, 3), 0) << "already a multiplier on 14";
  EXPECT_EQ(fake.FgAt(60, 4), 15) << "worked on 21 only: still needed";
  EXPECT_EQ(fake.TextAt(78, 10, 2), "DN") << "the 92nd oblast";
  EXPECT_EQ(fake.BgAt(80, 14), 7);
  EXPECT_EQ(fake.screen().Background(), 7);
  EXPECT_EQ(fake.screen().Foreground(), 1);
}

}  // namespace
}  // namespace kolvarn
