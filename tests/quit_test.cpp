// The quit dialog and the end section with the score table.
#include "core/quit.h"
#include "logfile/score_table.h"

#include <gtest/gtest.h>

#include "logfile/log_format.h"
#include "platform/keys.h"
#include "scenario.h"
#include "screen/layout.h"
#include "setup/config.h"

namespace kolvarn {
namespace {

using testing::CrLfLines;
using testing::FakePlatform;
using testing::Key;
using testing::kScriptEndedCode;
using testing::ReadFileOrEmpty;
using testing::Scenario;
using testing::WriteFileBytes;

// Rows 1 to 6 of BandScore are the bands from 1.8 to 28 and row 7 the total, each filled as CW
// QSOs, SSB QSOs, points, DXCC and oblast multipliers. The summary comes from row 7: 1234579 + 3 =
// 1234582 QSOs, 6 + 8 = 14 multipliers, 54 * 14 = 756.
TEST(ScoreTable, EndSectionLayout) {
  ContestState c;
  c.BandScore[2] = {12, 3, 45, 6, 7};
  c.BandScore[6] = {1234567, 0, 9, 0, 1};  // wider than its field: written in full
  c.BandScore[7] = {1234579, 3, 54, 6, 8};
  const std::vector<std::string> expected = {
      "<END-OF-LOG>",
      "",
      "SCORE TABLE:",
      "----------------------------------------",
      "Band         QSOs:   Points  DXCC  Obls",
      "           CW    SB",
      "----------------------------------------",
      "1.8         0     0      0      0     0",
      "3.5        12     3     45      6     7",
      "7           0     0      0      0     0",
      "14          0     0      0      0     0",
      "21          0     0      0      0     0",
      "28    1234567     0      9      0     1",
      "",
      "Total 1234579     3     54      6     8",
      "----------------------------------------",
      "",
      "Total  QSOs:1234582",
      "       Points:   54",
      "       Mults:    14",
      "",
      "FINAL SCORE:     54 * (6 + 8) = 756",
      "----------------------------------------",
      "<END-OF-FILE>",
  };
  const std::string text = FormatScoreTable(c);
  // Must stop the test here: with fewer than two characters, size() - 2 would wrap round and
  // substr would throw.
  ASSERT_GE(text.size(), 2u);
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
  EXPECT_EQ(CrLfLines(text), expected);
}

TEST(ScoreTable, FinalScoreLine) {
  struct Case {
    int32_t points, dxcc, oblasts;
    const char* line;
    int32_t score;
  };
  // In the last case 100000 * 30000 is 3000000000; less 2^32 (4294967296) that gives -1294967296.
  const Case cases[] = {
      {100, 10, 5, "FINAL SCORE:    100 * (10 + 5) = 1500", 1500},
      {0, 0, 0, "FINAL SCORE:      0 * (0 + 0) = 0", 0},
      {45000, 1800, 552, "FINAL SCORE:  45000 * (1800 + 552) = 105840000", 105840000},
      // Beyond 32 bits the product wraps as a signed 32-bit number.
      {100000, 30000, 0, "FINAL SCORE: 100000 * (30000 + 0) = -1294967296", -1294967296},
  };
  for (const auto& c : cases) {
    // Only the total row is filled and the bands stay at zero, so a score added up from the bands
    // would fail here.
    ContestState contest;
    contest.BandScore[7].Points = c.points;
    contest.BandScore[7].DxccMults = c.dxcc;
    contest.BandScore[7].OblastMults = c.oblasts;
    EXPECT_EQ(FinalScore(contest), c.score);
    const auto lines = CrLfLines(FormatScoreTable(contest));
    // The table has 24 lines whatever the score, which puts the final score at index 21; the
    // assertion also guards that index.
    ASSERT_EQ(lines.size(), 24u);
    EXPECT_EQ(lines[21], c.line);
  }
}

// Gives each test a log with one known line, so that an appended table can be told from a
// rewritten file, and a small window with its cursor off the corner, so that a declined dialog has
// something to restore.
class QuitDialog : public Scenario {
 protected:
  void SetUp() override {
    program.setup.OwnCall = "DL1ABC";
    program.setup.SentNumber = "017";
    // The name is made from the setup, so the call has to be set before this.
    log_ = LogFileName(program.setup) + ".log";
    WriteFileBytes(log_, "HEAD\r\n");
    program.screen.Window(20, 21, 32, 21);
    program.screen.GotoXY(4, 1);
  }
  std::string log_;
};

// All the keys run through one program, so each decline must also leave the screen fit for the
// next dialog.
TEST_F(QuitDialog, AnyOtherKeyDeclinesAndRestoresTheLine) {
  const Key declines[] = {Key{'N'}, Key{key::kEnter}, Key{key::kEsc}, Key{'x'},
                          Key::Ext(key::kF1), Key::Ext(key::kAltX)};
  for (const Key k : declines) {
    SCOPED_TRACE(static_cast<int>(k.code));
    fake.Press(k);
    // If the dialog left an extended key's second code unread, that code would come out ahead of
    // this Q.
    fake.Press(Key{'Q'});  // the next key the dispatcher would see
    ConfirmQuit(program);
    EXPECT_EQ(fake.PendingKeys(), 1u) << "an extended key's second code is swallowed";
    EXPECT_EQ(program.platform.keyboard.ReadKey(), 'Q');
    EXPECT_EQ(fake.TextIn(area::kQuitPromptLine, 1, 46), std::string(45, '\xC4') + '\xD9');
    EXPECT_EQ(fake.FgIn(area::kQuitPromptLine), 7);
    EXPECT_EQ(fake.BgAt(30, 22), 1);
    // The current drawing colours are the reverse of those in the redrawn line, 1 on 7 against 7
    // on 1.
    EXPECT_EQ(program.screen.Background(), 7);
    EXPECT_EQ(program.screen.Foreground(), 1);
    // Window column 4 in a window starting at column 20 is screen column 20 + 4 - 1 = 23.
    EXPECT_EQ(program.screen.CursorScreenX(), 23) << "back at the caller's cursor";
    EXPECT_EQ(program.screen.CursorScreenY(), 21);
  }
  // Declining must neither append the score table nor save the configuration.
  EXPECT_EQ(ReadFileOrEmpty(log_), "HEAD\r\n");
  EXPECT_FALSE(testing::ReadFileOrEmpty("MOLV.ini").size());
}

TEST_F(QuitDialog, PromptThenYesSavesWritesTheTableAndEnds) {
  for (const char yes : {'Y', 'y'}) {
    SCOPED_TRACE(yes);
    // The pass before has appended its table, so the log is put back to its head.
    WriteFileBytes(log_, "HEAD\r\n");
    program.contest.BandScore[7] = {3, 1, 20, 2, 1};
    fake.Press(Key{static_cast<uint8_t>(yes)});
    const uint64_t start = fake.NowMs();
    try {
      ConfirmQuit(program);
      // Reached only if ConfirmQuit returns; a confirmed quit leaves it by throwing ProgramExit.
      FAIL() << "the program should have ended";
    } catch (const ProgramExit& e) {
      EXPECT_EQ(e.code, 0);
    }
    // At least 26 steps of 10 ms and 500 ms more, 760 ms on the fake's clock.
    EXPECT_GE(fake.NowMs() - start, 26u * 10 + 500) << "farewell typed, then a pause";
    EXPECT_EQ(ReadFileOrEmpty("MOLV.ini"), FormatConfiguration(program.setup));
    EXPECT_EQ(ReadFileOrEmpty(log_), "HEAD\r\n" + FormatScoreTable(program.contest));
    EXPECT_EQ(fake.Row(22), std::string(80, ' ')) << "screen cleared at the end";
  }
}

TEST_F(QuitDialog, PromptText) {
  fake.Press(Key{'n'});
  ConfirmQuit(program);
  // The prompt is overdrawn on "no"; run again and stop while it waits for the answer.
  try {
    // No key is left in the script, so the wait for an answer throws and the prompt is still on
    // the screen to be checked.
    ConfirmQuit(program);
  } catch (const ProgramExit& e) {
    // Tells the end of the script from a confirmed quit, which exits with 0.
    EXPECT_EQ(e.code, kScriptEndedCode);
  }
  EXPECT_EQ(fake.TextIn(area::kQuitPrompt), "   Do you really want to quit?  (Y/N)  ");
  EXPECT_EQ(fake.FgAt(12, 22), 15);
  EXPECT_EQ(fake.BgIn(area::kQuitPrompt), 4);
  EXPECT_EQ(fake.BgAt(47, 22), 4);
}

}  // namespace
}  // namespace kolvarn
