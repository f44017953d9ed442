// The log rewrite, the log editor and delete-last.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <map>
#include <random>

#include "contest_fixture.h"
#include "core/logging.h"
#include "editing/log_editor.h"
#include "editing/rewrite.h"
#include "logfile/frequency_file.h"
#include "logfile/log_format.h"
#include "logfile/qso_log.h"
#include "logfile/replay.h"
#include "platform/keys.h"
#include "platform/text.h"
#include "rules/bands.h"
#include "rules/call_analysis.h"
#include "scenario.h"
#include "screen/layout.h"

namespace kolvarn::testing {
namespace {

// Every line gets its CR LF, the last one too, so the text has the shape of a finished log body.
// An empty list gives an empty string.
std::string Join(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\r\n";
  return out;
}

// The number stands between two pairs of letters so that ShownTop can read it back: in "OK12AA" it
// skips two characters and std::stoi stops at the "A", giving 12.
std::string Numbered(int i) { return "OK" + std::to_string(i) + "AA"; }

// Fixture for the tests that change an already logged contest. Start sets up the contest in memory
// and the log file together, so that both agree before the first edit. Keys are queued before
// RunEditor or RunOperating is called, since the code under test reads them from the fake's
// script. Rows 14 to 20 of the fake screen are the seven editor rows that the helpers read.
class Editing : public Scenario {
 protected:
  // The contest as start-up leaves it after replaying these lines.
  void Start(const std::vector<LogLine>& qsos, std::string_view known = {}) {
    // The contest has to be prepared before the replay, because the replay scores into its tables
    // and the known stations must already be marked there.
    PrepareContest(program, "DL1ABC", kSmallDxccList, known);
    std::vector<std::string> texts;
    texts.reserve(qsos.size());
    for (const LogLine& q : qsos) texts.push_back(q.Text());
    std::string lines;
    // The file gets the lines the replay hands back, not the text passed in, so its score columns
    // agree with the contest in memory even where a test left them at their defaults.
    ReplayLogContent(ReplayRecordsOf(program), Join(texts), lines);
    WriteFileBytes(LogFilePath(program.setup), FormatLogHeader(program.setup) + lines);
  }

  // A log of n QSOs with the calls OK1AA, OK2AA, ... and sent numbers 001, 002, ...
  void StartNumbered(int n) {
    std::vector<LogLine> qsos;
    for (int i = 1; i <= n; ++i) {
      // "%03d" pads to at least three digits, so QSO 7 sends "007". Sixteen bytes hold any 32-bit
      // int with its sign and the final zero.
      char sent[16];
      (void)std::snprintf(sent, sizeof sent, "%03d", i);
      qsos.push_back(LogLine{.call = Numbered(i), .sent = sent});
    }
    Start(qsos);
  }

  std::string LogText() { return ReadFileOrEmpty(LogFilePath(program.setup)); }

  // The QSO lines of the log file.
  std::vector<std::string> FileQsoLines() {
    // The QSO lines are whatever follows the marker line, so an otherwise complete log without
    // QSOs gives an empty vector, and the tests can index from 0 without knowing the header's
    // length.
    std::vector<std::string> lines = CrLfLines(LogText());
    auto start = std::find(lines.begin(), lines.end(), "<START-OF-LOG>");
    // EXPECT rather than ASSERT, because ASSERT_NE returns without a value and this method has one
    // to return. The check below then keeps start + 1 from stepping past the end.
    EXPECT_NE(start, lines.end());
    if (start == lines.end()) return {};
    return std::vector<std::string>(start + 1, lines.end());
  }

  // Runs the editor until it closes or the key script runs dry.
  void RunEditor() {
    // LogEditor returns normally when a key closes it. If the script runs out first, ProgramExit
    // unwinds out of it, and the screen and cursor stay as the editor last left them, which the
    // window tests rely on. An exit with another code fails the test.
    try {
      LogEditor(program);
    } catch (const ProgramExit& e) {
      ASSERT_EQ(e.code, kScriptEndedCode) << e.message;
    }
  }

  void Keys(std::initializer_list<uint8_t> extended) {
    for (uint8_t k : extended) PressExt(k);
  }

  // Index of the QSO in the top editor row, read from the calls on screen.
  int ShownTop() {
    // Finds the first row that shows a call and subtracts its row offset from the QSO number. With
    // three QSOs the rows 0 to 3 are blank and OK1AA is in row 4, so Top is 1 - 4 = -3. Zero and
    // negative results are therefore valid.
    for (int k = 0; k < 7; ++k) {
      const std::string call = fake.TextAt(20, 14 + k, 12);
      if (call.rfind("OK", 0) == 0) return std::stoi(call.substr(2)) - k;
    }
    // Far below the Top values the tests expect, so a window without a single call cannot pass for
    // a real position.
    return -99;
  }
  // Row offset 0 to 6 within the editor window. Added to ShownTop it gives the number of the
  // selected QSO, counted from 1.
  int SelectedRow() { return program.screen.CursorScreenY() - 14; }
  std::string SelectedCall() {
    // Reads the painted text instead of the list, so it also catches a cursor standing on a row
    // that was not redrawn. The call ends at the first blank.
    std::string call = fake.TextAt(20, program.screen.CursorScreenY(), 12);
    return call.substr(0, call.find(' '));
  }
};

TEST_F(Editing, DeletingTheOnlyQsoLeavesTheHeaderAndKnownStationsWithBlankMarks) {
  Start({LogLine{.call = "UA3AAA", .rcvd = "MA", .pts = "10"}}, "OK1AA UA3AAA");
  ASSERT_EQ(program.contest.WorkedTable.size(), 2u);
  // Set by hand so that the last check can tell "left alone" from "cleared".
  program.op.LastSent = "001";
  DeleteLastQso(program);
  EXPECT_EQ(LogText(), FormatLogHeader(program.setup));
  ASSERT_EQ(program.contest.WorkedTable.size(), 2u);
  // A worked record is the call in 10 columns followed by 12 band and mode marks. The "*" in the
  // first of them is the known-station mark. UA3AAA was also worked on 14 CW, and that mark has to
  // be gone while the "*" stays.
  EXPECT_EQ(std::string(program.contest.WorkedTable[0].data(), 22), "OK1AA     *           ");
  EXPECT_EQ(std::string(program.contest.WorkedTable[1].data(), 22), "UA3AAA    *           ");
  // Slots 1 to 6 follow the bands from 1.8 to 28, and slot 7 counts across them. All seven must be
  // back at their initial values.
  for (size_t b = 1; b <= 7; ++b) EXPECT_EQ(program.contest.BandScore[b], BandCounters{}) << b;
  EXPECT_EQ(program.op.LastSent, "001");  // nothing left to take it from
}

TEST_F(Editing, RemovingTheFirstOfTwoSameBandModeQsosMakesTheSecondScore) {
  Start({LogLine{.time = "12:00", .call = "OK1AA"}, LogLine{.time = "12:01", .call = "OK1AA"},
         LogLine{.time = "12:02", .call = "OK2BB"}});
  // From offset 41 a summary line holds three columns of points and then the DXCC and oblast
  // labels. The second OK1AA is a dupe of the first, so its points are a dash and both labels are
  // blank.
  EXPECT_EQ(SummaryLineOf(program, 1).substr(41), "  -" + std::string(8, ' '));
  // The editor opens on the last QSO, so two Ups reach the first. Alt+Y empties that line and
  // Enter both commits the deletion and closes the editor.
  PressExt(key::kUp);
  PressExt(key::kUp);
  PressExt(key::kAltY);
  Press(key::kEnter);
  RunEditor();
  const auto lines = FileQsoLines();
  ASSERT_EQ(lines.size(), 2u);
  // The former dupe takes over the 3 points and the "OK" label. OK2BB keeps a blank label, because
  // its entity already counts on 14 through the line before it.
  EXPECT_EQ(lines[0], (LogLine{.time = "12:01", .call = "OK1AA", .dxcc = "OK", .pts = " 3"}.Text()));
  EXPECT_EQ(lines[1], (LogLine{.time = "12:02", .call = "OK2BB", .pts = " 3"}.Text()));
  EXPECT_EQ(SummaryLineOf(program, 0).substr(41), "  3 OK     ");
  // Two QSOs at 3 points make 6, with a single multiplier, since both calls belong to the same
  // entity.
  EXPECT_EQ(program.contest.BandScore[4].Points, 6);
  EXPECT_EQ(program.contest.BandScore[4].DxccMults, 1);
}

TEST_F(Editing, RemovingAnEntitysFirstQsoOnABandMovesItsLabelToTheNext) {
  // The label marks an entity's first QSO on each band. JA1AA holds it for 14 and JA2BB for 21,
  // while JA3CC has none until JA1AA is gone.
  Start({LogLine{.call = "JA1AA"}, LogLine{.band = "21 ", .call = "JA2BB"},
         LogLine{.call = "JA3CC"}});
  EXPECT_EQ(FileQsoLines().size(), 3u);
  // Here the deletion is committed by moving off the row with Down. Esc then only closes the
  // editor.
  Keys({key::kUp, key::kUp, key::kAltY, key::kDown});
  Press(key::kEsc);
  RunEditor();
  const auto lines = FileQsoLines();
  ASSERT_EQ(lines.size(), 2u);
  // JA2BB had its label on 21 all along, and the removal on 14 must not disturb it.
  EXPECT_EQ(lines[0], (LogLine{.band = "21 ", .call = "JA2BB", .dxcc = "JA", .pts = " 5"}.Text()));
  EXPECT_EQ(lines[1], (LogLine{.call = "JA3CC", .dxcc = "JA", .pts = " 5"}.Text()));
  EXPECT_EQ(SummaryLineOf(program, 1).substr(45, 4), "JA  ");
}

TEST_F(Editing, KnownStationsAreRescoredLikeAnyOtherCall) {
  Start({LogLine{.band = "28 ", .mode = "SB", .call = "OK1AA"},
         LogLine{.band = "1.8", .call = "OK2BB"}, LogLine{.call = "JA1XX"}},
        "OK1AA OK2BB OK3CC");
  // JA1XX is there to be deleted: removing it forces a rewrite that scores the two known stations
  // again from an emptied table.
  DeleteLastQso(program);
  auto lines = FileQsoLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], (LogLine{.band = "28 ", .mode = "SB", .call = "OK1AA", .dxcc = "OK",
                               .pts = " 3"}.Text()));
  EXPECT_EQ(lines[1], (LogLine{.band = "1.8", .call = "OK2BB", .dxcc = "OK", .pts = " 3"}.Text()));
  // Working OK2BB on 1.8 CW replaced its known-station mark, so once that QSO is
  // gone the reset drops the station altogether.
  DeleteLastQso(program);
  ASSERT_EQ(program.contest.WorkedTable.size(), 2u);
  // The "*" is in the first mark column, 1.8 CW, and the "1" in the twelfth, 28 SSB. The two do
  // not collide here, so OK1AA keeps its known-station mark through the reset.
  EXPECT_EQ(std::string(program.contest.WorkedTable[0].data(), 22), "OK1AA     *          1");
  EXPECT_EQ(std::string(program.contest.WorkedTable[1].data(), 22), "OK3CC     *           ");
}

TEST_F(Editing, RewriteWritesBandAndModeByTheirIndexButKeepsTheStoredLabels) {
  Start({LogLine{.call = "OK1AA"}, LogLine{.call = "UA3AAA", .rcvd = "XX", .pts = "10"}});
  // A reference, so the entries assigned below are the ones RewriteLog reads.
  auto& list = program.contest.QsoSummaryList;
  std::string first = SummaryLineOf(program, 0);
  // Offsets into the summary line count from 0: the band is at 6, the mode at 10 and the received
  // exchange at 37, four columns wide. Each replacement has the length of what it replaces,
  // otherwise the later fields would shift.
  first.replace(6, 3, "160");
  first.replace(10, 2, "SS");
  first.replace(37, 4, "005 ");
  std::string second = SummaryLineOf(program, 1);
  second.replace(37, 4, "XX  ");  // an unknown oblast, stored without its mark
  // A summary line carries month and day but no year, so the year is handed over from the entry
  // being replaced.
  list[0] = ParseSummaryLine(first, list[0].Year);
  list[1] = ParseSummaryLine(second, list[1].Year);
  RewriteLog(program);
  const auto lines = FileQsoLines();
  ASSERT_EQ(lines.size(), 2u);
  // "160" and "SS" parse to the same band and mode as "1.8" and "SB", and the file gets the latter
  // spelling. The points and label are worked out anew.
  EXPECT_EQ(lines[0], (LogLine{.band = "1.8", .mode = "SB", .call = "OK1AA", .rcvd = "005",
                               .dxcc = "OK", .pts = " 3"}.Text()));
  // The question mark for an unknown oblast is added only in the file line. The entry in memory
  // still reads "XX  " two checks further down.
  EXPECT_EQ(lines[1].substr(56, 4), "XX ?");
  EXPECT_EQ(SummaryLineOf(program, 0).substr(6, 6), "160 SS");
  EXPECT_EQ(list[1].Rcvd, "XX  ");
  // Slot 1 belongs to 1.8, so the QSO labelled 160 is counted there.
  EXPECT_EQ(program.contest.BandScore[1].QsosSsb, 1);
  EXPECT_EQ(fake.TextAt(17, 16, 24), "Rewriting Log:    2 QSOs");
}

// Summary lines hold no year: a rewrite of a log that runs over New Year must
// still date the December QSOs in the old year.
TEST_F(Editing, ARewriteKeepsTheYearOfQsosBeforeNewYear) {
  Start({LogLine{.date = "DEC.31.2026", .time = "23:58", .call = "OK1AA"},
         LogLine{.date = "JAN.01.2027", .time = "00:01", .call = "OK2BB"},
         LogLine{.date = "JAN.01.2027", .time = "00:05", .call = "OK3CC"}});
  // Deleting the third QSO rewrites the other two, which must come out with two different years
  // from the same pass.
  DeleteLastQso(program);
  const auto lines = FileQsoLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].substr(0, 11), "DEC.31.2026");
  EXPECT_EQ(lines[1].substr(0, 11), "JAN.01.2027");
}

// A log opened in a later year than its QSOs (the clock's year is set from
// the system clock at the start): neither delete-last nor the editor may
// re-date a line into the clock's year.
TEST_F(Editing, EveryRewriteKeepsEachQsosOwnYear) {
  // Each case states the log, which of the two ways triggers the rewrite, and the dates its
  // remaining lines must keep.
  struct Case {
    const char* what;
    std::vector<LogLine> qsos;
    bool in_editor;
    std::vector<std::string> dates;
  };
  const Case cases[] = {
      {"a year later, delete-last",
       {LogLine{.date = "JUN.13.2026", .call = "OK1AA"}, LogLine{.date = "DEC.21.2026", .call = "OK2BB"},
        LogLine{.date = "DEC.22.2026", .call = "OK3CC"}},
       false,
       {"JUN.13.2026", "DEC.21.2026"}},
      {"a year later, an edit",
       {LogLine{.date = "JUN.13.2026", .call = "OK1AA"}, LogLine{.date = "DEC.21.2026", .call = "OK2BB"}},
       true,
       {"JUN.13.2026", "DEC.21.2026"}},
      {"restarted on New Year's Day, its only QSO deleted",
       {LogLine{.date = "DEC.31.2026", .time = "23:58", .call = "OK1AA"},
        LogLine{.date = "JAN.01.2027", .time = "00:01", .call = "OK2BB"}},
       false,
       {"DEC.31.2026"}},
      {"two New Years back, an edit",
       {LogLine{.date = "DEC.31.2025", .call = "OK1AA"}, LogLine{.date = "JAN.01.2026", .call = "OK2BB"}},
       true,
       {"DEC.31.2025", "JAN.01.2026"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The loop reuses one program, and Start replays into whatever the contest already holds.
    // Without this the QSOs of the case before would still be in the list.
    program.contest = ContestState{};
    Start(c.qsos);
    // Set after Start, so this is the year in force when the rewrite runs. A rewrite that took the
    // clock's year would show 2027 in lines dated 2025 or 2026.
    program.clock.YearText = "2027";  // the system clock's year at this start
    if (c.in_editor) {
      // Del behind the text removes nothing but still counts as a change, so the editor rewrites
      // the log although every field is the same.
      Keys({key::kEnd, key::kRight, key::kDel});  // a change that leaves the line as it was
      Press(key::kEsc);
      RunEditor();
    } else {
      DeleteLastQso(program);
    }
    const auto lines = FileQsoLines();
    ASSERT_EQ(lines.size(), c.dates.size());
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i].substr(0, 11), c.dates[i]) << i;
  }
}

TEST_F(Editing, EditorWindowAndSelectionMoves) {
  // The expected top is the number of the QSO that belongs in the first of seven rows. It is 0 or
  // negative when the log does not fill the window: three QSOs end in the bottom row with top 3 -
  // 6 = -3.
  struct Case {
    int qsos;
    std::vector<uint8_t> keys;  // extended codes
    int top;
    int selected;
  };
  using namespace key;
  // A page is six QSOs. With 20 QSOs the window opens at top 14, and PgUp gives 8, then 2, then
  // stops at 1, the cursor staying in the bottom row. Downwards from 1 the tops are 7, 13 and then
  // 14, the last full window. With 12 QSOs and the cursor on 7, PgDn moves top from 1 to 7. The
  // cursor row would then show QSO 13, which does not exist, so the selection falls back to 12.
  const Case cases[] = {
      {3, {}, -3, 3},
      {3, {kUp, kUp, kUp, kUp}, -3, 1},
      {10, {kDown}, 4, 10},
      {20, {kPgUp}, 8, 14},
      {20, {kPgUp, kPgUp, kPgUp}, 1, 7},  // from Top 2 (L = 8) to Top 1
      {10, {kPgUp}, -2, 4},               // from Top 4: blank rows above the first QSO
      {6, {kPgUp}, 0, 6},                 // L = 6: nothing
      {20, {kCtrlHome, kPgDn}, 7, 7},
      {20, {kCtrlHome, kPgDn, kPgDn, kPgDn}, 14, 14},
      {12, {kCtrlHome, kDown, kDown, kDown, kDown, kDown, kDown, kPgDn}, 7, 12},  // bottom row blank
      {6, {kCtrlHome}, 1, 1},             // exactly six: bottom row blank
      {5, {kCtrlHome}, -1, 5},            // fewer than six: nothing
      {20, {kCtrlPgUp, kCtrlEnd}, 14, 20},
      {20, {kCtrlHome, kCtrlPgDn}, 14, 20},
      {3, {kUp, kUp, kCtrlEnd}, -3, 3},
      {20, {kCtrlHome, kUp}, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.qsos << " QSOs, " << c.keys.size() << " keys");
    StartNumbered(c.qsos);
    for (uint8_t k : c.keys) PressExt(k);
    // None of these scripts closes the editor. It runs out of keys while open, so the window can
    // be read off the screen.
    RunEditor();
    EXPECT_EQ(ShownTop(), c.top);
    // Top plus the cursor's row must give the selected number, and the next check compares the
    // call painted there. A window scrolled without its cursor, or a cursor moved without a
    // redraw, fails one of them.
    EXPECT_EQ(ShownTop() + SelectedRow(), c.selected);
    EXPECT_EQ(SelectedCall(), Numbered(c.selected));
    program.contest = ContestState{};
  }
}

TEST_F(Editing, DeletingInTheEditorKeepsTheSelectionWhereTheOperatorMoved) {
  StartNumbered(5);
  // Up selects QSO 4, Alt+Y empties it, and the second Up commits the deletion while moving to 3.
  // The QSOs above keep their numbers, so no shift is needed.
  Keys({key::kUp, key::kAltY, key::kUp});
  RunEditor();
  EXPECT_EQ(SelectedCall(), Numbered(3));
  EXPECT_EQ(program.contest.QsoSummaryList.size(), 4u);

  program.contest = ContestState{};
  StartNumbered(5);
  // Here QSO 3 goes and Down moves to OK4AA, which slides from fourth to third place as the list
  // closes up. The selection has to follow the QSO and not its old number.
  Keys({key::kUp, key::kUp, key::kAltY, key::kDown});
  RunEditor();
  EXPECT_EQ(SelectedCall(), Numbered(4));
  ASSERT_EQ(program.contest.QsoSummaryList.size(), 4u);
  EXPECT_EQ(SummaryLineOf(program, 2).substr(19, 3), "OK4");
}

// Every editor row against the summary list: screen columns 3-53 hold a blank,
// columns 7-18 of the entry, four blanks and its columns 20-53.
TEST_F(Editing, ADeletionRedrawsEveryRowEvenWhenTheWindowEndsWhereItWas) {
  // With nine QSOs left and top back at 1, the seven rows show OK1AA to OK6AA and then OK8AA,
  // which is selected in the bottom row.
  StartNumbered(10);
  // QSO 7 in the bottom row with more below; Alt+Y then Down raises Top by one,
  // the deletion lowers it again.
  Keys({key::kCtrlHome, key::kDown, key::kDown, key::kDown, key::kDown, key::kDown, key::kDown,
        key::kAltY, key::kDown});
  RunEditor();
  const auto& list = program.contest.QsoSummaryList;
  ASSERT_EQ(list.size(), 9u);
  EXPECT_EQ(SelectedCall(), Numbered(8));
  for (int k = 0; k < 7; ++k) {
    std::string entry = SummaryLineOf(program, static_cast<size_t>(k));
    // Padding to 53 columns keeps both pieces cut out below at full length even when the entry
    // ends early.
    entry.resize(53, ' ');
    // The pieces add up to the 51 columns read from the screen: 1 blank, 12 from offset 6, 4
    // blanks and 34 from offset 19. Row k is compared with list entry k, which also pins top to 1.
    EXPECT_EQ(fake.TextAt(3, 14 + k, 51), std::string(" ").append(entry, 6, 12).append("    ").append(entry, 19, 34))
        << "row " << k;
  }
}

TEST_F(Editing, CommittedLinesAreSplitByBlanks) {
  struct Case {
    const char* line;  // as edited, 38 columns
    const char* entry; // columns 7-41, or "" for a deleted QSO
  };
  // Numbers in the received field are filled to three digits, so 7 becomes 007, while letters and
  // longer numbers stay as typed. A missing exchange becomes "?". Since fields are found by order
  // and not by column, clearing the call in front of "120  005" makes 120 the call, 005 the sent
  // exchange and the received one "?".
  const Case cases[] = {
      {"14  CW 12:00    OK1AA        001  7   ", "14  CW 12:00 OK1AA        001  007 "},
      {"14  CW 12:00    OK1AA        001  12  ", "14  CW 12:00 OK1AA        001  012 "},
      {"14  CW 12:00    OK1AA        001  MA  ", "14  CW 12:00 OK1AA        001  MA  "},
      {"14  CW 12:00    OK1AA        001      ", "14  CW 12:00 OK1AA        001  ?   "},
      {"14  CW 12:00    OK1AA                 ", "14  CW 12:00 OK1AA        ?    ?   "},
      {"14  CW 12:00    OK1AA        001  1234", "14  CW 12:00 OK1AA        001  1234"},
      // The call cleared: the sent exchange becomes the call, the received the sent.
      {"14  CW 12:00                 120  005 ", "14  CW 12:00 120          005  ?   "},
      {"14  CW 12:00                 012  005 ", ""},
      {"14  CW 12:00    /P           001  005 ", ""},
      {"                                     ", ""},
      {"160 SS 12:00    UA3AAA       001  MA  ", "160 SS 12:00 UA3AAA       001  MA  "},
  };
  // Only the date in the first six columns survives from the old entry. The result is 6 + 35 = 41
  // columns long, without the old points and labels, which a rewrite has to fill in again.
  const std::string old_entry = "MAR.1814  CW 12:00 OK1AA        001  005   3 OK     ";
  for (const Case& c : cases) {
    const auto entry = CommitEditLine(c.line, old_entry);
    if (*c.entry == 0) {
      EXPECT_FALSE(entry.has_value()) << c.line;
    } else {
      ASSERT_TRUE(entry.has_value()) << c.line;
      EXPECT_EQ(*entry, std::string("MAR.18") + c.entry) << c.line;
    }
  }
}

// Both exchanges erased: the log line must read back with the exchanges
// missing, not with the DXCC label taken for the sent serial.
TEST_F(Editing, AnErasedSentExchangeReadsBackAsMissing) {
  StartNumbered(2);
  auto& list = program.contest.QsoSummaryList;
  // The dereference is sound only because this line still has a call. A line that deletes its QSO
  // gives an empty optional.
  list[1] = ParseSummaryLine(*CommitEditLine("14  CW 12:00    OK2AA                 ", SummaryLineOf(program, 1)),
                             list[1].Year);
  RewriteLog(program);
  const std::vector<std::string> written = FileQsoLines();
  ASSERT_EQ(written.size(), 2u);

  // The written lines are replayed into an emptied contest, as at the next start of the program,
  // so nothing left in memory can hide a field that was misread.
  program.contest = ContestState{};
  PrepareContest(program, "DL1ABC", kSmallDxccList);
  // A known starting value, so that the "002" below can only come from the replay: QSO 1 sent 001,
  // and the "?" of QSO 2 must not move the serial on.
  program.setup.SentNumber = "001";
  std::string replayed;
  ReplayLogContent(ReplayRecordsOf(program), Join(written), replayed);
  EXPECT_EQ(program.setup.SentNumber, "002") << "the next serial follows QSO 1's 001";
  ASSERT_EQ(program.contest.QsoSummaryList.size(), 2u);
  // These 22 columns run from the call to the end of the received exchange. If the fields had
  // slipped, the DXCC label would stand where the first "?" is.
  EXPECT_EQ(SummaryLineOf(program, 1).substr(19, 22), "OK2AA        ?    ?   ");
  EXPECT_EQ(CrLfLines(replayed)[1], written[1]) << "the line reads back as it was written";
}

// Columns count from 1: band 1, mode 5, time 8, call 17, sent 30, received 35. The reported column
// is where the offending field actually starts, which need not be its usual place.
TEST_F(Editing, LinesTheLogCannotReadBackAreRefusedAtTheirField) {
  struct Case {
    const char* line;   // as edited, 38 columns
    const char* reason;  // empty: committed
    int column;
  };
  // With the band blank, "CW" is the first field and is checked as the band, hence column 5. With
  // the call cleared, the 001 at column 30 is checked as the call. "OK1 AA" makes six fields, and
  // the one too many is the 005 at column 35. If nothing follows the time, column 17 is given,
  // where the call belongs.
  const Case cases[] = {
      {"14  CW 12:00    OK1AA        001  005 ", "", 0},
      {"1.8 SB 00:00    OH0/UA3ABC/P 001  MA  ", "", 0},
      {"7   CW 23:59    OK1AA                 ", "", 0},  // exchanges erased: "?"
      {"    CW 12:00    OK1AA        001  005 ", "band must be 1.8 3.5 7 14 21 28", 5},
      {"2   CW 12:00    OK1AA        001  005 ", "band must be 1.8 3.5 7 14 21 28", 1},
      {"13  CW 12:00    OK1AA        001  005 ", "band must be 1.8 3.5 7 14 21 28", 1},
      {"14  XX 12:00    OK1AA        001  005 ", "mode must be CW or SB", 5},
      {"14  CW 1200     OK1AA        001  005 ", "time must be hh:mm, 00:00-23:59", 8},
      {"14  CW 24:00    OK1AA        001  005 ", "time must be hh:mm, 00:00-23:59", 8},
      {"14  CW 12:60    OK1AA        001  005 ", "time must be hh:mm, 00:00-23:59", 8},
      {"14  CW 12:00                 001  005 ", "call needs a letter and a digit", 30},
      {"14  CW 12:00    /P1          001  005 ", "call needs a letter and a digit", 17},
      {"14  CW 12:00    OKAA         001  005 ", "call needs a letter and a digit", 17},
      {"14  CW 12:00                          ", "no call; Alt+Y deletes a QSO", 17},
      {"14  CW 12:00    OK1 AA       001  005 ", "a blank too many, fields shift", 35},
      {"14  CW 12:00    OK1AA        00123 005", "sent longer than 4", 30},
  };
  for (const Case& c : cases) {
    // An accepted line returns no refusal. The default gives it the reason and column the table
    // uses for accepted lines, so all cases share the same two checks.
    const EditLineRefusal got = RefuseEditLine(c.line).value_or(EditLineRefusal{"", 0});
    EXPECT_EQ(got.Reason, c.reason) << c.line;
    EXPECT_EQ(got.Column, c.column) << c.line;
  }
}

// The slips that used to drop or garble a QSO: the line stays open with the
// reason over the log heading, the log is not touched, and Esc puts the line back.
TEST_F(Editing, ASlipLeavesTheQsoAsItWasUntilTheLineIsRight) {
  using namespace key;
  // The cursor column is the refusal's column plus 3, because the editor line starts at screen
  // column 4. Time starts at column 8, so the cursor goes to 11.
  struct Case {
    const char* name;
    std::vector<testing::Key> keys;
    const char* reason;
    int cursor_column;  // on screen
  };
  const testing::Key home = testing::Key::Ext(kHome), del = testing::Key::Ext(kDel),
                     right = testing::Key::Ext(kRight);
  // Deleting both digits of "14" pulls the rest of the line left, so CW starts at column 3 and the
  // cursor stands at 6. In the last case nine Rights from column 1 lead to column 10, the colon of
  // the time.
  const Case cases[] = {
      {"the band emptied, then Esc", {home, del, del, {kEsc}}, "band must be 1.8 3.5 7 14 21 28", 6},
      {"band 2, then Enter", {home, del, del, {'2'}, {kEnter}}, "band must be 1.8 3.5 7 14 21 28", 4},
      {"the time's colon deleted, then Up",
       {home, right, right, right, right, right, right, right, right, right, del, testing::Key::Ext(kUp)},
       "time must be hh:mm, 00:00-23:59", 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    program.contest = ContestState{};
    StartNumbered(3);
    // Taken before any key is read, so the comparison covers the whole file with header, scores
    // and line ends.
    const std::string file = LogText();
    for (const testing::Key& k : c.keys) fake.Press(k);
    RunEditor();  // the script ends with the editor still open
    // Compared over the full 50 columns, so that remains of the longer heading behind a short
    // reason would show.
    EXPECT_EQ(fake.TextAt(area::kLogHeading, 50), Padded(std::string(c.reason) + ". Esc: undo", 50));
    // Row 20 is the bottom editor row, where the last QSO stands on opening. The Up in the third
    // case must not have moved off it.
    EXPECT_EQ(program.screen.CursorScreenY(), 20) << "the same line stays open";
    EXPECT_EQ(program.screen.CursorScreenX(), c.cursor_column);
    ASSERT_EQ(program.contest.QsoSummaryList.size(), 3u);
    EXPECT_EQ(LogText(), file);

    // Again, with Esc to put the line back and Enter to close.
    program.contest = ContestState{};
    StartNumbered(3);
    for (const testing::Key& k : c.keys) fake.Press(k);
    // Esc on a changed line first tries to commit it, which is why the Esc inside the first case
    // is refused. Once the reason is shown, this next Esc undoes the change, and Enter then finds
    // an unchanged line and closes.
    Press(kEsc);
    Press(kEnter);
    RunEditor();
    EXPECT_EQ(fake.PendingKeys(), 0u) << "the editor closed on the Enter";
    EXPECT_EQ(LogText(), file);
    EXPECT_EQ(program.contest.QsoSummaryList.size(), 3u);
    EXPECT_EQ(fake.TextAt(area::kLogHeading, 50), Padded("Mc  Md  UT      Station      Sent Rec Pts DXCC Obl", 50));
  }
}

TEST_F(Editing, ARefusedLineIsTakenOnceItIsPutRight) {
  StartNumbered(3);
  PressExt(key::kHome);
  PressExt(key::kDel);
  PressExt(key::kDel);
  Type("2");
  Press(key::kEnter);  // refused, the cursor back on the band
  // The refusal puts the cursor on the "2", so a single Del clears the band again and the 7 lands
  // in its place.
  PressExt(key::kDel);
  Type("7");
  Press(key::kEnter);
  RunEditor();
  EXPECT_EQ(fake.PendingKeys(), 0u);
  // The typed line is now one column shorter than at the start, yet the entry is back in its fixed
  // columns because the commit splits at blanks and lays the fields out again.
  EXPECT_EQ(SummaryLineOf(program, 2).substr(6, 3), "7  ");
  EXPECT_EQ(FileQsoLines()[2].substr(13, 3), "7  ");
  EXPECT_EQ(fake.TextAt(area::kLogHeading, 2), "Mc") << "the heading is back";
}

TEST_F(Editing, CharactersAllowedByColumn) {
  struct Case {
    char c;
    int column;
    bool allowed;
  };
  // The rules follow the fields: the point of 1.8 and 3.5 is allowed in column 2 but not 3, the
  // colon only in column 10 of the time, and "/" and blanks in the call but not in the sent
  // exchange. Column 39 lies behind the 38-column line, so even a letter is refused there.
  const Case cases[] = {
      {'/', 1, false}, {'1', 1, true},  {'.', 2, true},  {'.', 3, false}, {'A', 8, false},
      {'1', 8, true},  {':', 10, true}, {':', 9, false}, {'S', 5, true},  {'1', 5, false},
      {'/', 17, true}, {'/', 30, false}, {' ', 17, true}, {' ', 30, false}, {'?', 38, true},
      {'Z', 39, false}, {'-', 17, false},
  };
  for (const Case& c : cases) EXPECT_EQ(EditCharAllowed(c.c, c.column), c.allowed) << c.c << c.column;
}

TEST_F(Editing, TypingIntoTheEditor) {
  StartNumbered(2);
  PressExt(key::kHome);
  // From column 1, 34 Rights lead to column 35, the start of the received exchange, and four Dels
  // clear it to the end of the line.
  for (int i = 0; i < 34; ++i) PressExt(key::kRight);
  for (int i = 0; i < 4; ++i) PressExt(key::kDel);
  Type("7");
  PressExt(key::kHome);
  Type("/x");  // '/' refused in the band field, 'x' too
  Press(key::kEnter);
  RunEditor();
  // The single 7 is stored as 007, and the band still reads 14, so neither refused character got
  // in or pushed the line to the right.
  EXPECT_EQ(SummaryLineOf(program, 1).substr(6, 35), "14  CW 12:00 OK2AA        002  007 ");
  EXPECT_EQ(FileQsoLines()[1], (LogLine{.call = "OK2AA", .sent = "002", .rcvd = "007", .pts = " 3"}.Text()));
}

TEST_F(Editing, ClosingWithoutAChangeTouchesNothing) {
  StartNumbered(8);
  // Text that no rewrite could produce, so even a rewrite with unchanged QSOs would be noticed.
  WriteFileBytes(LogFilePath(program.setup), "untouched");
  // The clock and serial values are arbitrary but differ from what an edit would leave behind, so
  // the checks at the end show that the steps after an edit were skipped too.
  program.clock.ShownHour = 12;
  program.clock.ShownMinute = 34;
  program.op.LastSent = "008";
  program.op.SentSerial = 9;
  Keys({key::kUp, key::kPgUp, key::kLeft, key::kCtrlEnd});
  // Refused keys change nothing: Backspace at column 1, "/" in the band field,
  // a letter in the time field.
  PressExt(key::kHome);
  Press(key::kBackspace);
  Type("/");
  // Seven Rights from column 1 reach column 8, the first digit of the hour.
  for (int i = 0; i < 7; ++i) PressExt(key::kRight);
  Type("a");
  Press(key::kEsc);
  RunEditor();
  EXPECT_EQ(LogText(), "untouched");
  EXPECT_EQ(program.clock.ShownHour, 12);
  EXPECT_EQ(program.clock.ShownMinute, 34);
  EXPECT_EQ(program.op.LastSent, "008");
  EXPECT_EQ(program.op.SentSerial, 9);
}

TEST_F(Editing, DelAtTheEndOfALineStillCountsAsAChange) {
  StartNumbered(3);
  // The file is overwritten to make the rewrite visible: the three QSO lines can only be back if
  // the editor wrote them from the list.
  WriteFileBytes(LogFilePath(program.setup), "stale");
  Keys({key::kEnd, key::kRight, key::kDel, key::kUp});
  Press(key::kEsc);
  RunEditor();
  EXPECT_EQ(FileQsoLines().size(), 3u);
}

TEST_F(Editing, TwoDeletionsFromTheEndInOneSessionStepTheSerialBackOnce) {
  StartNumbered(5);
  ASSERT_EQ(program.setup.SentNumber, "006");
  // QSO 5 goes when the cursor leaves it, and QSO 4 with the Enter that closes the editor.
  Keys({key::kAltY, key::kUp, key::kAltY});
  Press(key::kEnter);
  RunEditor();
  EXPECT_EQ(program.contest.QsoSummaryList.size(), 3u);
  // The session counts as one step, from 6 to 5, although two QSOs are gone. The last sent number
  // comes from the list instead and is that of QSO 3.
  EXPECT_EQ(program.op.SentSerial, 5);
  EXPECT_EQ(program.op.LastSent, "003");
}

TEST_F(Editing, DeleteLastTwiceStepsTheSerialBackTwice) {
  StartNumbered(5);
  DeleteLastQso(program);
  DeleteLastQso(program);
  EXPECT_EQ(program.contest.QsoSummaryList.size(), 3u);
  // Each call is a deletion of its own, so the serial goes 6, 5, 4, unlike two deletions within
  // one editor session.
  EXPECT_EQ(program.op.SentSerial, 4);
  EXPECT_EQ(program.op.LastSent, "003");
  EXPECT_EQ(FileQsoLines().size(), 3u);
  // The three remaining CW QSOs are all on 14, and slot 7 counts them as slot 4 does.
  EXPECT_EQ(program.contest.BandScore[7].QsosCw, 3);
}

TEST_F(Editing, WritelogTimeAfterTheEditorButNotAfterDeleteLast) {
  Start({LogLine{.time = "10:15", .call = "OK1AA"}, LogLine{.time = "11:20", .call = "OK2AA"},
         LogLine{.time = "12:25", .call = "OK3AA", .sent = "003"}});
  program.setup.LoggingMode = kWritelog;
  // 23:59 is the time of none of the three QSOs, so an overwritten text cannot be mistaken for an
  // untouched one.
  program.op.LastHourText = "23";
  program.op.LastMinuteText = "59";
  DeleteLastQso(program);
  EXPECT_EQ(program.op.LastHourText, "23");
  EXPECT_EQ(program.op.LastMinuteText, "59");
  // After the deletion OK2AA at 11:20 is the last QSO, and 11 is its hour. No real minute equals
  // 60, so the shown minute cannot match the clock.
  EXPECT_EQ(program.clock.ShownHour, 11);
  EXPECT_EQ(program.clock.ShownMinute, 60);

  // Edit the last QSO's sent exchange: 001 -> 009.
  PressExt(key::kHome);
  // 29 Rights from column 1 reach column 30, where the sent exchange starts.
  for (int i = 0; i < 29; ++i) PressExt(key::kRight);
  PressExt(key::kDel);
  PressExt(key::kDel);
  PressExt(key::kDel);
  Type("009");
  Press(key::kEnter);
  RunEditor();
  // Closing the editor after a change does set the time texts, here from the edited QSO at 11:20.
  EXPECT_EQ(program.op.LastHourText, "11");
  EXPECT_EQ(program.op.LastMinuteText, "20");
  EXPECT_EQ(program.op.LastSent, "009");
}

TEST_F(Editing, OperatingClockIsRedrawnAfterAnEdit) {
  StartNumbered(2);
  program.clock.ShownHour = 12;
  Keys({key::kUp, key::kAltY});
  Press(key::kEnter);
  RunEditor();
  // No time of day has hour 24 or minute 60, so the next comparison with the clock finds a
  // difference in both. Outside Writelog mode the hour is not taken from a QSO.
  EXPECT_EQ(program.clock.ShownHour, 24);
  EXPECT_EQ(program.clock.ShownMinute, 60);
  // The first QSO was deleted, so the last sent number is that of the QSO still in the list.
  EXPECT_EQ(program.op.LastSent, "002");
}

TEST_F(Editing, EmptyingTheListInTheEditorClosesIt) {
  StartNumbered(1);
  program.op.LastSent = "001";
  // In Writelog mode an edit takes these texts from the last QSO. With the list emptied there is
  // none, so "05" has to stay, as does the last sent number.
  program.op.LastHourText = "05";
  program.setup.LoggingMode = kWritelog;
  PressExt(key::kAltY);
  Press(key::kEnter);
  Type("X");  // would be read by a still-open editor
  RunEditor();
  // The X is still queued, so the editor returned without asking for another key.
  EXPECT_EQ(fake.PendingKeys(), 1u);
  EXPECT_EQ(LogText(), FormatLogHeader(program.setup));
  EXPECT_EQ(program.op.LastSent, "001");
  EXPECT_EQ(program.op.LastHourText, "05");
  // The serial still steps back from 2 to 1, although there is no QSO left to take other values
  // from.
  EXPECT_EQ(program.op.SentSerial, 1);
}

TEST_F(Editing, QsosKeptOnlyInTheFileAreNeverDropped) {
  PrepareContest(program, "DL1ABC");
  // With room for two entries the third QSO is counted and written to the file but is missing from
  // the list. A rewrite works from the list and would lose it, so deleting and editing have to be
  // refused.
  program.contest.SummaryCapacity = 2;
  std::string lines;
  ReplayLogContent(ReplayRecordsOf(program),
                   Join({LogLine{.call = "OK1AA"}.Text(), LogLine{.call = "OK2AA"}.Text(),
                         LogLine{.call = "OK3AA"}.Text()}),
                   lines);
  ASSERT_EQ(program.contest.QsoSummaryList.size(), 2u);
  // The file holds all three lines, and each attempt below is compared with this text.
  const std::string file = FormatLogHeader(program.setup) + lines;
  WriteFileBytes(LogFilePath(program.setup), file);
  // Without a queued key the wait at the notice ends the script, which leaves the notice on the
  // screen to be checked. The second attempt gets a key and returns normally.
  try {
    DeleteLastQso(program);  // stops at the notice: no key to acknowledge it
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.code, kScriptEndedCode);
  }
  EXPECT_NE(fake.ScreenDump().find("1 QSO is in the log file only: the list"), std::string::npos);
  Press('x');
  DeleteLastQso(program);
  EXPECT_EQ(LogText(), file);
  EXPECT_EQ(program.contest.QsoSummaryList.size(), 2u);

  Press('x');
  Keys({key::kAltY});
  Press(key::kEnter);
  RunEditor();
  EXPECT_EQ(LogText(), file);
  EXPECT_EQ(fake.PendingKeys(), 3u);  // the editor never opened: Alt+Y and Enter wait
}

TEST_F(Editing, TheQsoAltYDeletedComesBackExactlyAsItWas) {
  Start({LogLine{.call = "OK1AA", .sent = "001"},
         LogLine{.band = "21 ", .time = "12:07", .call = "UA3AAA", .sent = "002", .rcvd = "MA"}},
        "UA3AAA");
  auto& c = program.contest;
  // The frequencies are set in memory, and the rewrite then carries them to the frequency file.
  // File, frequency file and contest therefore agree before the copies below are taken.
  c.QsoSummaryList[0].FrequencyHz = 14025000;
  c.QsoSummaryList[1].FrequencyHz = 21012500;
  RewriteLog(program);
  // Set explicitly so that the step back to 2 and the return to 3 can both be checked.
  program.op.SentSerial = 3;
  program.setup.SentNumber = "003";
  const std::string frq_path = FrequencyFileOf(LogFilePath(program.setup));
  const std::string file = LogText(), frq = ReadFileOrEmpty(frq_path);
  ASSERT_NE(frq.find("21012500"), std::string::npos);
  // A full copy, while c stays a reference to the live contest. The comparisons after the restore
  // need the state from before the deletion.
  const ContestState before = c;

  DeleteLastQso(program);
  // The notice takes the place of the list heading in row 13. It is compared over 50 columns so
  // that no part of the heading can remain beside it.
  EXPECT_EQ(fake.TextAt(4, 13, 50), Padded("Deleted 21 CW 12:07 UA3AAA. Alt+U undoes it", 50));
  EXPECT_EQ(fake.FgAt(4, 13), 15);
  EXPECT_EQ(fake.BgAt(4, 13), 4);
  ASSERT_EQ(c.QsoSummaryList.size(), 1u);
  EXPECT_EQ(program.op.SentSerial, 2);
  // The deleted QSO's frequency leaves the frequency file in the same step as its line leaves the
  // log.
  EXPECT_EQ(ReadFileOrEmpty(frq_path).find("21012500"), std::string::npos);

  // The undo must bring back everything the deletion changed: both files, the list entry, the
  // worked mark, band scores, multiplier flags and the serial. A part left out would leave the
  // next dupe check or score wrong even with the log line back in place.
  RestoreDeletedQso(program);
  EXPECT_EQ(LogText(), file) << "the same line, score columns and all";
  EXPECT_EQ(ReadFileOrEmpty(frq_path), frq);
  EXPECT_EQ(c.QsoSummaryList, before.QsoSummaryList) << "year and frequency included";
  EXPECT_EQ(c.WorkedTable, before.WorkedTable) << "its worked mark";
  EXPECT_EQ(c.BandScore, before.BandScore) << "its points and multipliers";
  EXPECT_EQ(c.DxccMultFlags, before.DxccMultFlags);
  EXPECT_EQ(c.OblastMultFlags, before.OblastMultFlags);
  EXPECT_EQ(program.op.SentSerial, 3);
  EXPECT_EQ(program.setup.SentNumber, "003");
  EXPECT_EQ(program.op.LastSent, "002");
  EXPECT_EQ(fake.TextAt(4, 13, 50), Padded("Mc  Md  UT      Station      Sent Rec Pts DXCC Obl", 50));

  const size_t tones = fake.Tones().size();
  // The undo works once per deletion. A second call sounds a tone and leaves the log alone, where
  // inserting again would log the QSO twice.
  RestoreDeletedQso(program);  // nothing left to restore
  EXPECT_GT(fake.Tones().size(), tones);
  EXPECT_EQ(LogText(), file);
}

TEST_F(Editing, AnUndoneDeletionKeepsASerialTheOperatorSetSince) {
  StartNumbered(3);
  program.op.SentSerial = 4;
  DeleteLastQso(program);
  // The deletion took the serial from 4 to 3. If it were still 3, the undo would put it back, but
  // the 10 set afterwards has to win.
  ASSERT_EQ(program.op.SentSerial, 3);
  program.op.SentSerial = 10;  // Alt+Ins typed a number meanwhile
  RestoreDeletedQso(program);
  EXPECT_EQ(program.contest.QsoSummaryList.size(), 3u);
  EXPECT_EQ(program.op.SentSerial, 10);
}

// --- through the main loop ---

TEST_F(Editing, AltUBringsBackWhatAltYDeletedUntilTheNextQso) {
  // The flag tone says that Alt+U found nothing to restore. It also decides the dupe check: if
  // OK2BB is back in the log, the OK2BB being typed is a dupe, otherwise it is not.
  struct Case {
    const char* name;
    std::vector<const char*> typed;  // QSOs logged after Alt+Y, then Alt+U
    std::vector<const char*> calls;  // in the log at the end
    const char* sent;
    bool tone;
  } cases[] = {
      {"at once", {}, {"OK1AA", "OK2BB"}, "003", false},
      {"after another QSO: too late", {"ok3cc 7+"}, {"OK1AA", "OK3CC"}, "003", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Contest, operating state, serial and log file are all reset, so that each case starts the
    // main loop without a QSO. A log left behind by the case before would add its QSOs to the line
    // count.
    program.contest = ContestState{};
    program.op = OperatingState{};
    program.setup.SentNumber.clear();
    ::unlink(LogFilePath(program.setup).c_str());
    Type("ok1aa 5+");
    Type("ok2bb 6+");
    PressExt(key::kAltY);
    for (const char* qso : c.typed) Type(qso);
    // Left unfinished in the entry line, so the test sees whether Alt+U disturbs a call being
    // typed.
    Type("ok2bb");
    PressExt(key::kAltU);
    // The fake collects tones over all cases, so the number before the run is compared with the
    // number after it instead of with zero.
    const auto error_tones = [&] {
      return std::count_if(fake.Tones().begin(), fake.Tones().end(), [](const auto& t) { return t.hz == 540; });
    };
    const auto tones = error_tones();
    fake.SetIdleLimitMs(100);
    RunOperating();
    const auto lines = FileQsoLines();
    ASSERT_EQ(lines.size(), c.calls.size());
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i].substr(29, 5), c.calls[i]);
    // Both cases end at 003. In the first the undo restores the serial. In the second OK3CC was
    // logged with the freed 002, and 003 follows it.
    EXPECT_EQ(program.setup.SentNumber, c.sent);
    EXPECT_EQ(program.entry.Call, "OK2BB") << "what is being typed stays";
    EXPECT_EQ(program.entry.IsDupe, !c.tone) << "the dupe check redone";
    EXPECT_EQ(error_tones() > tones, c.tone) << "Alt+U with nothing to restore";
    EXPECT_EQ(fake.TextAt(4, 13, 2), "Mc") << "no notice once the undo is gone";
  }
}

TEST_F(Editing, AltYOnTheEntryLineDeletesTheLastQsoAndKeepsWhatIsBeingTyped) {
  Type("ok1aa 5+");
  Type("ok2bb 6+");
  // At this point the typed OK2BB is a dupe of the second QSO. Deleting that QSO must turn the
  // verdict around without the call being typed again.
  Type("ok2bb");
  PressExt(key::kAltY);
  fake.SetIdleLimitMs(100);
  RunOperating();
  ASSERT_EQ(program.contest.QsoSummaryList.size(), 1u);
  EXPECT_EQ(SummaryLineOf(program, 0).substr(19, 5), "OK1AA");
  const auto lines = FileQsoLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].substr(29, 5), "OK1AA");
  EXPECT_EQ(program.entry.Call, "OK2BB");
  EXPECT_EQ(fake.TextIn(area::kCallText, 1, 12), "OK2BB       ");
  EXPECT_FALSE(program.entry.IsDupe) << "the dupe check redone against the rebuilt table";
  // Deleting the last QSO frees its number, so 002 is offered again, both in the setup and in the
  // window on the screen.
  EXPECT_EQ(program.setup.SentNumber, "002");
  EXPECT_EQ(fake.TextIn(area::kSentWindow, 1, 3), "002");
  EXPECT_EQ(program.op.LastSent, "001");
}

TEST_F(Editing, AltEOnTheEntryLineOpensTheEditorOverTheRecentQsos) {
  Type("ok1aa 5+");
  Type("ok2bb 6+");
  PressExt(key::kAltE);
  // The editor opens on OK2BB, and Up moves to OK1AA, so the deletion hits a QSO that is not the
  // last.
  PressExt(key::kUp);
  PressExt(key::kAltY);
  Press(key::kEnter);  // closes the editor, the entry line goes on
  // These letters must reach the entry line. If the Enter had not closed the editor, they would
  // have gone there.
  Type("ja1");
  fake.SetIdleLimitMs(100);
  RunOperating();
  ASSERT_EQ(program.contest.QsoSummaryList.size(), 1u);
  const auto lines = FileQsoLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].substr(29, 5), "OK2BB");
  EXPECT_EQ(program.setup.SentNumber, "003") << "not the last QSO: the serial stays";
  EXPECT_EQ(program.entry.Call, "JA1");
}

TEST_F(Editing, AltEInTheWritelogTimeEntrySetsTheNextTimeFromTheEditedQso) {
  program.setup.LoggingMode = kWritelog;
  for (int i = 0; i < 3; ++i) Press(key::kBackspace);  // from the minute back to the hour
  // Four digits fill hour and minute, and the QSO is logged at 14:55.
  Type("1455");
  Type("ok1aa 5+");
  // The next entry starts in the minute field: edit the QSO's time to 09:55.
  PressExt(key::kAltE);
  PressExt(key::kHome);
  // Seven Rights reach column 8. The two Dels take away "14" and "09" goes in its place, so the
  // time stays five characters long and passes the check.
  for (int i = 0; i < 7; ++i) PressExt(key::kRight);
  PressExt(key::kDel);
  PressExt(key::kDel);
  Type("09");
  Press(key::kEnter);
  fake.SetIdleLimitMs(100);
  RunOperating();
  const auto lines = FileQsoLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].substr(22, 5), "09:55");
  // The time texts follow the edited QSO, so the next entry goes on from 09:55 and not from the
  // 14:55 typed before.
  EXPECT_EQ(program.op.LastHourText, "09");
  EXPECT_EQ(program.op.LastMinuteText, "55");
}

// Call -> band and mode marks, known-station marks ignored, unworked records left out.
std::map<std::string, std::string> WorkedMarks(const ContestState& contest) {
  std::map<std::string, std::string> marks;
  for (const WorkedRecord& r : contest.WorkedTable) {
    // The first 10 characters of a record are the call, the other 12 the marks. This is a copy, so
    // blanking the known-station mark leaves the table as it is.
    std::string m(r.data() + 10, 12);
    if (m[0] == kKnownStationMark) m[0] = ' ';
    // A known station that was not worked has only blanks by now. Leaving it out lets two contests
    // agree even if just one of them still lists that station.
    if (m != std::string(12, ' ')) marks[std::string(r.data(), 10)] = m;
  }
  return marks;
}

// Logs the entries of a summary list from scratch, as the operator would have
// typed them: the entry line's call analysis, then the logging step.
void LogListAfresh(Program& p, const std::vector<Qso>& list) {
  // The header comes first, because the QSO lines are added behind it. The fresh program shares
  // the fake platform, so this also has to replace the log of the program under test.
  WriteLogHeader(p);
  for (const Qso& f : list) {
    // Stored fields are padded with blanks, typed ones are not. For a field of blanks
    // find_last_not_of gives npos, npos + 1 wraps to 0, and the whole text is erased.
    auto trimmed = [](std::string text) {
      text.erase(text.find_last_not_of(' ') + 1);
      return text;
    };
    p.setup.Band = static_cast<uint8_t>(f.Band);
    p.setup.Mode = static_cast<uint8_t>(f.Mode);
    // The worked column depends on band and mode and lives in the contest, which is all that
    // AnalyseCall gets besides the reference data and the call. It must be set for each QSO before
    // the analysis, or dupes would be looked up in the column of the QSO before.
    p.contest.WorkedColumn = static_cast<uint8_t>(WorkedColumnOf(f.Band, f.Mode));
    p.clock.DateText = f.Day();
    p.clock.HourText = f.Hour();
    p.clock.MinuteText = f.Minute();
    p.entry.Call = trimmed(f.Call);
    p.entry.Rcvd = trimmed(f.Rcvd);
    // The stored number is put in for every QSO, so gaps and edited serials come out as in the
    // list instead of being counted up.
    p.setup.SentNumber = trimmed(f.Sent);
    AnalyseCall(p.contest, p.ref, p.entry.Call);
    LogQso(p);
  }
}

// After any sequence of edits and rewrites, the log file and every score equal
// those of a fresh program that logs the edited list QSO by QSO.
TEST_F(Editing, RewriteAfterEditsEqualsLoggingTheEditedListAfresh) {
  // OK1AA is listed twice to make dupes more frequent, and the portable calls bring in prefixes
  // and suffixes. The band and mode lists include the spellings 160, 80 and SS, which the file
  // writes differently.
  const std::vector<std::string> calls = {"OK1AA",  "OK1AA",  "JA1XYZ",     "UA3AAA", "UA9XX",
                                          "R1ANA",  "W1AW",   "DL2ZZ",      "XX1ABC", "UA2FAA",
                                          "RA3ABC/P", "UA3ABC/QRP", "DL/OK1AA/P", "K1ABC"};
  const std::vector<std::string> bands = {"1.8", "3.5", "7  ", "14 ", "21 ", "28 ", "160", "80 "};
  const std::vector<std::string> modes = {"CW", "SB", "SS"};
  const std::vector<std::string> rcvds = {"001", "123", "MA", "MS", "XX", "AN", "7", "KA", "", "42"};
  const std::vector<std::string> times = {"00:00", "07:59", "12:00", "23:41"};
  const std::string known = "OK1AA UA3AAA W1AW";
  // With a fixed seed a failing round can be repeated. The distributions may draw different values
  // with another standard library, so round numbers are comparable only within one.
  std::mt19937 rng(20260101);
  auto pick = [&rng](const std::vector<std::string>& v) {
    return v[std::uniform_int_distribution<size_t>(0, v.size() - 1)(rng)];
  };
  // A stored entry changed the way the editor commits a line.
  auto edited = [&](const Qso& qso) -> std::optional<Qso> {
    // The stored entry is turned into the 38-column editor line, changed in one field and
    // committed, so it passes through the same conversion as typed text. The offsets count from 0:
    // 16 is the call, 34 the received exchange, 7 the time.
    const std::string entry = FormatSummaryLine(qso);
    std::string line = EditLineOf(entry);
    switch (std::uniform_int_distribution<int>(0, 3)(rng)) {
      case 0:
        // Padded and cut to exactly 12 columns, so a shorter call overwrites the old one
        // completely and a longer one cannot push the exchanges to the right.
        line.replace(16, 12, (pick(calls) + std::string(12, ' ')).substr(0, 12));
        break;
      case 1:
        line.replace(0, 6, pick(bands) + " " + pick(modes));
        break;
      case 2:
        line.replace(34, 4, (pick(rcvds) + "    ").substr(0, 4));
        break;
      default:
        line.replace(7, 5, pick(times));
        break;
    }
    const std::optional<std::string> committed = CommitEditLine(line, entry);
    // Nothing is returned when the commit means a deletion. The caller then keeps the entry as it
    // was.
    if (!committed) return std::nullopt;
    return ParseSummaryLine(*committed, qso.Year);
  };
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    program.contest = ContestState{};
    std::vector<LogLine> qsos;
    const int n = std::uniform_int_distribution<int>(1, 30)(rng);
    for (int i = 0; i < n; ++i) {
      const std::string rcvd = pick(rcvds);
      // Numeric exchanges are filled to three digits, 7 to 007 and 42 to 042, as the commit stores
      // them. For the empty exchange rcvd[0] is the terminating zero character, which is no digit,
      // so it is passed on unchanged.
      qsos.push_back(LogLine{.band = pick(bands), .mode = pick(modes), .time = pick(times),
                             .call = pick(calls), .sent = std::to_string(100 + i),
                             .rcvd = rcvd[0] >= '0' && rcvd[0] <= '9' ? ZeroFilledNumber(rcvd)
                                                                       : rcvd});
    }
    Start(qsos, known);

    auto& list = program.contest.QsoSummaryList;
    const int edits = std::uniform_int_distribution<int>(1, 6)(rng);
    // The list can run empty before all edits are done. The check must come before the draw below,
    // since size() - 1 would wrap around for an empty list.
    for (int e = 0; e < edits && !list.empty(); ++e) {
      const size_t at = std::uniform_int_distribution<size_t>(0, list.size() - 1)(rng);
      switch (std::uniform_int_distribution<int>(0, 3)(rng)) {
        case 0:
          DeleteLastQso(program);
          break;
        case 1:
          list.erase(list.begin() + static_cast<std::ptrdiff_t>(at));
          RewriteLog(program);
          break;
        case 2:
          // One to three entries are changed before a single rewrite, and the same entry may be
          // drawn more than once.
          for (int k = std::uniform_int_distribution<int>(1, 3)(rng); k > 0; --k) {
            const size_t i = std::uniform_int_distribution<size_t>(0, list.size() - 1)(rng);
            if (auto entry = edited(list[i])) list[i] = *entry;
          }
          RewriteLog(program);
          break;
        default: {  // delete one row in the editor
          // The editor opens on the last entry, so the distance is counted from the end: with 5
          // entries and at = 2 it takes 5 - 1 - 2 = 2 Ups.
          const int up = static_cast<int>(list.size() - 1 - at);
          for (int u = 0; u < up; ++u) PressExt(key::kUp);
          PressExt(key::kAltY);
          Press(key::kEnter);
          RunEditor();
          break;
        }
      }
    }
    // Must be read before the fresh program runs, because that program writes to the same log
    // file.
    const std::string rewritten = LogText();

    Program fresh(fake.platform());
    PrepareContest(fresh, "DL1ABC", kSmallDxccList, known);
    LogListAfresh(fresh, list);

    // LogText now gives the file written by the fresh program, so this compares the two logs byte
    // for byte, header included.
    EXPECT_EQ(rewritten, LogText());
    // The worked marks agree call by call. Only the known-station marks may differ:
    // a known station once worked on 1.8 CW lost its mark, and the reset drops it.
    EXPECT_EQ(WorkedMarks(program.contest), WorkedMarks(fresh.contest));
    for (size_t b = 1; b <= 7; ++b) EXPECT_EQ(program.contest.BandScore[b], fresh.contest.BandScore[b]) << b;
    EXPECT_EQ(program.contest.DxccMultFlags, fresh.contest.DxccMultFlags);
    EXPECT_EQ(program.contest.OblastMultFlags, fresh.contest.OblastMultFlags);
    ASSERT_EQ(list.size(), fresh.contest.QsoSummaryList.size());
    // Only the columns from 41 on, points and labels, are compared. The part before may differ,
    // because the edited list keeps a label such as "160 SS" as it was stored, while the fresh
    // program logs by band and mode index.
    for (size_t i = 0; i < list.size(); ++i)
      EXPECT_EQ(SummaryLineOf(program, i).substr(41), SummaryLineOf(fresh, i).substr(41)) << i;
  }
}

}  // namespace
}  // namespace kolvarn::testing
