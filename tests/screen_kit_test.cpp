/*
 * Checks how text is placed, wrapped and coloured on a screen of character cells, and how error
 * notices sound and wait for keys. The drawing cases write through the window and colours set on a
 * TextScreen and read the cells back by screen position. Window, colours and cursor persist
 * between calls, so the order of calls within a case matters. Help paging needs a whole Program,
 * because the position lives in p.help and the pages are drawn on p.screen. The error tone cases
 * script keys and pauses first, then run the notice and look at tones, clock and keys left over.
 */
#include "display/help_panel.h"
#include "actions/right_panel.h"
#include "screen/screen_kit.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "fake_platform.h"
#include "fake_station.h"

namespace kolvarn {
namespace {

using testing::FakePlatform;

// The window is 4 by 2, so the fifth character starts its second row. WhereX and WhereY count from
// the window's corner, Text and At from the screen's: F is column 2, row 2 of the window and cell
// 11, 6 of the screen.
TEST(TextScreen, WritesRelativeToWindowAndWraps) {
  TextScreen s;
  s.Window(10, 5, 13, 6);
  s.TextColor(14);
  s.TextBackground(4);
  s.Write("ABCDEF");
  EXPECT_EQ(s.Text(10, 5, 4), "ABCD");
  EXPECT_EQ(s.Text(10, 6, 2), "EF");
  EXPECT_EQ(s.At(11, 6).fg, 14);
  EXPECT_EQ(s.At(11, 6).bg, 4);
  EXPECT_EQ(s.WhereX(), 3);
  EXPECT_EQ(s.WhereY(), 2);
  EXPECT_EQ(s.Text(14, 5, 1), " ") << "nothing written outside the window";
}

TEST(TextScreen, WritingTheBottomRightCellScrollsTheWindow) {
  TextScreen s;
  s.Window(1, 1, 2, 3);
  s.TextBackground(1);
  s.GotoXY(1, 3);
  // The scroll comes as soon as the last cell is filled, not with the next character. The cursor
  // is left at the start of the empty row 3, where "cd" then begins.
  s.Write("ab");  // fills the last row: the window scrolls up one row
  EXPECT_EQ(s.Text(1, 2, 2), "ab");
  EXPECT_EQ(s.Text(1, 3, 2), "  ");
  EXPECT_EQ(s.At(1, 3).bg, 1) << "the new row takes the current background";
  s.Write("cd");
  EXPECT_EQ(s.Text(1, 1, 2), "ab");
  EXPECT_EQ(s.Text(1, 2, 2), "cd");
}

TEST(TextScreen, ClearAndGotoStayInsideTheWindow) {
  TextScreen s;
  s.Window(1, 1, 80, 25);
  s.Write("X");
  s.Window(5, 5, 6, 6);
  s.TextBackground(2);
  s.ClrScr();
  EXPECT_EQ(s.At(5, 5).bg, 2);
  EXPECT_EQ(s.At(7, 5).bg, 0);
  EXPECT_EQ(s.Text(1, 1, 1), "X");
  s.GotoXY(3, 1);  // outside: ignored
  EXPECT_EQ(s.WhereX(), 1);
  s.Window(0, 1, 5, 5);  // invalid: ignored
  EXPECT_EQ(s.WindowLeft(), 5);
  // The cursor is still at 1, 1. The first NewLine moves to row 2, the second scrolls and stays
  // there, and the screen row is 5 + 2 - 1 = 6.
  s.NewLine();
  s.NewLine();  // scrolls at the bottom
  EXPECT_EQ(s.WhereY(), 2);
  EXPECT_EQ(s.CursorScreenY(), 6);
}

// Write gives these bytes no control meaning: each takes one cell, and moving to a new line needs
// NewLine.
TEST(TextScreen, ControlBytesAreGlyphs) {
  TextScreen s;
  s.Write(std::string("\r\n\x1b\x07", 4));
  EXPECT_EQ(s.Text(1, 1, 4), std::string("\r\n\x1b\x07", 4));
  EXPECT_EQ(s.WhereX(), 5);
}

TEST(DrawFrame, DoubleTopAndLeftSingleRightAndBottom) {
  TextScreen s;
  DrawFrame(s, 2, 2, 5, 4, 7);
  EXPECT_EQ(s.Text(2, 2, 4), "\xC9\xCD\xCD\xB8");
  EXPECT_EQ(s.Text(2, 3, 4), "\xBA  \xB3");
  EXPECT_EQ(s.Text(2, 4, 4), "\xD3\xC4\xC4\xD9");
  EXPECT_EQ(s.At(2, 2).fg, 7);
}

TEST(DrawFrame, NarrowFrameHasOnlyCorners) {
  TextScreen s;
  DrawFrame(s, 3, 1, 4, 3, 15);
  EXPECT_EQ(s.Text(3, 1, 3), "\xC9\xB8 ");
  EXPECT_EQ(s.Text(3, 2, 3), "\xBA\xB3 ");
  EXPECT_EQ(s.Text(3, 3, 3), "\xD3\xD9 ");
}

// Box pictures: [ = 213, ] = 184, = = 205, | = 179, < = 192, > = 217, - = 196.
std::string Boxes(std::string picture) {
  // The seven signs are replaced wherever they stand, so a label inside a picture cannot contain
  // one of them.
  for (char& c : picture) {
    switch (c) {
      case '[': c = '\xD5'; break;
      case ']': c = '\xB8'; break;
      case '=': c = '\xCD'; break;
      case '|': c = '\xB3'; break;
      case '<': c = '\xC0'; break;
      case '>': c = '\xD9'; break;
      case '-': c = '\xC4'; break;
      default: break;
    }
  }
  return picture;
}

// Runs of blanks count as one break, and blanks at the ends vanish. A word longer than the width
// is cut at the width: the path gives two pieces of 12, and its rest, "/ttyS1", shares a line with
// the next word.
TEST(WrapWords, BreaksOnlyAtBlanksUnlessAWordFillsALine) {
  struct Case {
    const char* text;
    size_t width;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"Radio: cannot connect to 127.0.0.1:4599", 25, {"Radio: cannot connect to", "127.0.0.1:4599"}},
      {"exactly ten", 11, {"exactly ten"}},
      {"  blanks   between  ", 8, {"blanks", "between"}},
      {"/nonexistent/kolvarn-e2e/ttyS1 is", 12, {"/nonexistent", "/kolvarn-e2e", "/ttyS1 is"}},
      {"", 10, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(WrapWords(c.text, c.width), c.lines) << c.text;
}

// The dots of a cut must fit into the last row as well. "three four..." would need 13 characters,
// so that row falls back to "three...". A word alone in the row is itself cut: ten c's keep nine,
// as 9 + 3 = 12.
TEST(FitWords, WrapsWithinTheRowsAndMarksACutAtAWord) {
  struct Case {
    const char* text;
    std::vector<std::string> lines;
  };
  // Rows of 12 characters, two of them.
  const Case cases[] = {
      {"fits in two rows", {"fits in two", "rows"}},
      {"exactly twelve chars", {"exactly", "twelve chars"}},
      {"one two three four five", {"one two", "three..."}},
      {"one two three fourteen", {"one two", "three..."}},
      {"aa bb ccccccccc ddd", {"aa bb", "ccccccccc..."}},
      {"aa bb cccccccccc dd", {"aa bb", "ccccccccc..."}},
      {"aa bb ccccccccccccccccc", {"aa bb", "ccccccccc..."}},
  };
  for (const Case& c : cases) EXPECT_EQ(FitWords(c.text, 12, 2), c.lines) << c.text;
}

TEST(FunctionKeyBar, ShowsBoxesNamesAndLabels) {
  TextScreen s;
  DrawFunctionKeyBar(s, true);
  EXPECT_EQ(s.Text(1, 23, 74),
            Boxes(" [Esc=] [F1==[F2==[F3==[F4==] [F5==[F6==[F7==[F8==] [F9==[F10=] [========]"));
  EXPECT_EQ(s.Text(1, 24, 74),
            Boxes(" |STOP| |TEST| NR | TU | DE | | STN|CL ?|NR ?| BFR| |TEST|AUTO| |        |"));
  EXPECT_EQ(s.Text(1, 25, 74),
            Boxes(" <---->"
                  " <----<----<----<---->"
                  " <----<----<----<---->"
                  " <----<---->"
                  " <-------->"));
  EXPECT_EQ(s.At(10, 24).fg, 3);
  EXPECT_EQ(s.At(10, 24).bg, 0);
}

TEST(FunctionKeyBar, HiddenLeavesThreeEmptyCyanOnBlackRows) {
  TextScreen s;
  // A different background beforehand shows that hiding the bar repaints rows 23 to 25 and leaves
  // row 22 alone.
  s.Window(1, 1, 80, 25);
  s.TextBackground(1);
  s.ClrScr();
  DrawFunctionKeyBar(s, false);
  for (int y = 23; y <= 25; ++y) {
    EXPECT_EQ(s.RowText(y), std::string(80, ' '));
    EXPECT_EQ(s.At(40, y).bg, 0);
    EXPECT_EQ(s.At(40, y).fg, 3);
  }
  EXPECT_EQ(s.At(40, 22).bg, 1);
}

// Alone the panel has three pages; with the shared log on PgDn goes on to a
// fourth, of the station's keys, and PgUp comes back through all four.
TEST(HelpPanel, PagesThroughItsPagesAndStopsAtTheEnds) {
  for (const bool station : {false, true}) {
    SCOPED_TRACE(station ? "with the shared log" : "alone");
    FakePlatform fake;
    // Server and link are declared ahead of the Program so that they outlive it, and the link is
    // set before the Program is built.
    testing::FakeStationServer server;
    testing::FakeStationLink link(server, "RUN");
    if (station) fake.platform().station = &link;
    Program p(fake.platform());
    TextScreen& s = p.screen;
    p.help = HelpState{true, 0};
    ShowHelpPanel(s, p.help);
    EXPECT_EQ(s.Text(56, 1, 24), "PgUp \x18           PgDwn \x19");
    EXPECT_EQ(s.Text(55, 2, 26), " Alt+A   Set AUTO-CQ delay");
    EXPECT_EQ(s.Text(55, 18, 24), " Alt+Y   Delete last QSO");
    struct Step {
      bool down;
      int scroll;  // alone
      int scroll_with_station;
    };
    // A page is 17 lines, so the scroll moves by 17 and stops at 34 alone or at 51 with the
    // station. Four steps down run into that end, and four up bring both runs back to 0.
    const Step steps[] = {{true, 17, 17}, {true, 34, 34}, {true, 34, 51}, {true, 34, 51},
                          {false, 17, 34}, {false, 0, 17}, {false, 0, 0}, {false, 0, 0}};
    const std::map<int, std::string> first = {{0, " Alt+A   Set AUTO-CQ delay"},
                                              {17, " Alt+0   Edit sending \"0\""},
                                              {34, " Shift+Tab  Set CQ/S&P"},
                                              {51, " Alt+P   Station panel"}};
    for (const auto& step : steps) {
      if (step.down) HelpPageDown(p);
      else HelpPageUp(p);
      const int scroll = station ? step.scroll_with_station : step.scroll;
      EXPECT_EQ(p.help.HelpScroll, scroll);
      const std::string& line = first.at(scroll);
      EXPECT_EQ(s.Text(55, 2, static_cast<int>(line.size())), line);
    }
    HelpPageDown(p);
    HelpPageDown(p);
    EXPECT_EQ(s.Text(55, 18, 24), "         or STOP Sending");
    if (!station) continue;
    HelpPageDown(p);
    EXPECT_EQ(s.Text(55, 18, 26), std::string(26, ' ')) << "the fourth page is blank under its entries";
  }
}

TEST(HelpPanel, OnlyTheEnterStyleLinesOfTheMiddlePageAreRed) {
  for (int scroll : {0, 17, 34}) {
    TextScreen s;
    ShowHelpPanel(s, HelpState{true, scroll});
    for (int line = 1; line <= 17; ++line) {
      const bool red = scroll == 17 && (line == 15 || line == 16);
      EXPECT_EQ(s.At(57, line + 1).fg, red ? 4 : 0) << "scroll " << scroll << " line " << line;
      EXPECT_EQ(s.At(57, line + 1).bg, 7);
    }
    EXPECT_EQ(s.Foreground(), 1);
  }
  TextScreen s;
  ShowHelpPanel(s, HelpState{true, 17});
  EXPECT_EQ(s.Text(55, 16, 21), " Ctrl+Ins   ZOTA/BRIK");
}

TEST(ErrorTone, PlaysMorseQuestionMarkAt540Hz) {
  FakePlatform fake;
  ErrorTone(fake.platform(), false);
  const auto& tones = fake.Tones();
  ASSERT_EQ(tones.size(), 12u);
  // Each sound is followed by a 30 ms silence, recorded as 0 Hz, hence 12 entries for six sounds.
  // The sounds last 300 ms and the silences 180, so the clock ends at 480.
  const unsigned lengths[] = {30, 30, 90, 90, 30, 30};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(tones[2 * i].hz, 540u);
    EXPECT_EQ(tones[2 * i + 1].hz, 0u);
    EXPECT_EQ(tones[2 * i + 1].at_us - tones[2 * i].at_us, lengths[i] * 1000u);
  }
  EXPECT_EQ(fake.NowMs(), 30u * 10 + 6 * 30);
}

TEST(ErrorTone, WaitingForExitReturnsOnAnyKeyButAltX) {
  FakePlatform fake;
  fake.Pause(1);
  fake.PressExt(key::kAltQ);  // both bytes of an extended key are consumed
  fake.At(1000);              // after the second notice has opened
  fake.Type("a");
  ErrorTone(fake.platform(), true);
  // Only the "a" may be left. Had the notice taken just one byte of Alt+Q, the other would be
  // counted here too.
  EXPECT_EQ(fake.PendingKeys(), 1u);
  ErrorTone(fake.platform(), true);
  EXPECT_EQ(fake.PendingKeys(), 0u);
}

// "ok1new" typed ahead of the missing-file notices once became the log 1NEW.log:
// keys typed before a notice opened never answer it.
TEST(ErrorTone, KeysTypedBeforeTheNoticeOpenedDoNotAnswerIt) {
  FakePlatform fake;
  fake.Type("ok1");
  fake.PressExt(key::kAltX);  // nor end the program
  fake.At(2000);
  fake.Press(' ');
  ErrorTone(fake.platform(), true);
  EXPECT_EQ(fake.PendingKeys(), 0u);
  EXPECT_EQ(fake.NowMs(), 2000u) << "the notice waited for the key typed after it opened";
}

TEST(ErrorTone, AltXClearsTheScreenAndExitsWithZero) {
  FakePlatform fake;
  fake.screen().Window(1, 1, 80, 25);
  fake.screen().TextBackground(1);
  fake.screen().Write("x");
  // Without the pause Alt+X would be typed before the notice opened and be dropped instead of
  // ending the program.
  fake.Pause(1);
  fake.PressExt(key::kAltX);
  // The end of the program arrives as an exception, so the test can still look at the screen it
  // leaves behind.
  try {
    ErrorTone(fake.platform(), true);
    FAIL() << "expected the program to end";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.code, 0);
  }
  EXPECT_EQ(fake.Row(1), std::string(80, ' '));
  EXPECT_EQ(fake.BgAt(1, 1), 0);
  EXPECT_EQ(fake.FgAt(1, 1), 7);
}

}  // namespace
}  // namespace kolvarn
