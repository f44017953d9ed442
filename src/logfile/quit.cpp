/*
 * Works out the final score, formats the score table and runs the dialogue that ends the program.
 * Elements 1 to 6 of BandScore hold the bands and element 7 the totals, and the score is taken
 * from the totals alone. On a yes, ConfirmQuit saves the configuration, appends the table to the
 * log and exits; on another answer it puts back the window and cursor it found.
 */
#include "logfile/quit.h"

#include <cstdio>
#include <random>
#include <string_view>

#include "core/logging.h"
#include "logfile/log_format.h"
#include "platform/files.h"
#include "rules/bands.h"
#include "setup/config.h"

namespace kolvarn {

namespace {

constexpr std::string_view kFarewell = "GOOD LUCK IN THE CONTEST !";

// The width is a minimum: a longer number is printed in full and pushes the rest of its row to the
// right.
std::string Padded(int32_t value, int width) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%*d", width, static_cast<int>(value));
  return buffer;
}

// w1 makes up for the length of the label, so that the CW counts line up: "Total" has 5 characters
// and takes 8, which ends in column 13, where the CW heading ends. A three-character band label
// needs 10.
std::string CounterRow(const BandCounters& c, std::string_view label, int w1) {
  std::string row(label);
  row += Padded(c.QsosCw, w1);
  row += Padded(c.QsosSsb, 6);
  row += Padded(c.Points, 7);
  row += Padded(c.DxccMults, 7);
  row += Padded(c.OblastMults, 6);
  return row;
}

}  // namespace

// Points times the sum of both multipliers: 100 points with 12 DXCC and 8 oblasts give 100 * 20 =
// 2000. Without multipliers the score is 0, whatever the points.
int32_t FinalScore(const ContestState& contest) {
  const BandCounters& t = contest.BandScore[7];
  // Unsigned arithmetic wraps like the 32-bit signed product of the original
  // counters without the undefined behaviour of a signed overflow.
  const uint32_t mults = static_cast<uint32_t>(t.DxccMults) + static_cast<uint32_t>(t.OblastMults);
  return static_cast<int32_t>(static_cast<uint32_t>(t.Points) * mults);
}

std::string FormatScoreTable(const ContestState& contest) {
  const std::string dashes(40, '-');
  const BandCounters& t = contest.BandScore[7];
  std::string out;
  auto line = [&out](std::string_view text) {
    out += text;
    out += "\r\n";
  };
  // ReadExportLog looks for this text at the start of a line to tell that a log was closed with a
  // score table, so the two must stay the same.
  line("<END-OF-LOG>");
  line("");
  line("SCORE TABLE:");
  line(dashes);
  line("Band         QSOs:   Points  DXCC  Obls");
  line("           CW    SB");
  line(dashes);
  for (int band = 1; band <= kBandCount; ++band)
    line(CounterRow(contest.BandScore[band], PaddedBandLabel(band), 10));
  line("");
  line(CounterRow(t, "Total", 8));
  line(dashes);
  line("");
  line("Total  QSOs:" + Padded(static_cast<int32_t>(static_cast<uint32_t>(t.QsosCw) +
                                                     static_cast<uint32_t>(t.QsosSsb)),
                               7));
  // The widths differ because the labels do: 12 + 7, 14 + 5 and 13 + 6 all end in column 19.
  line("       Points:" + Padded(t.Points, 5));
  const int32_t mults = static_cast<int32_t>(static_cast<uint32_t>(t.DxccMults) +
                                             static_cast<uint32_t>(t.OblastMults));
  line("       Mults:" + Padded(mults, 6));
  line("");
  line("FINAL SCORE:" + Padded(t.Points, 7) + " * (" + std::to_string(t.DxccMults) + " + " +
       std::to_string(t.OblastMults) + ") = " + std::to_string(FinalScore(contest)));
  line(dashes);
  line("<END-OF-FILE>");
  return out;
}

// The restore comes first because the table has to follow the QSO lines. The table is appended,
// not replaced, so a second call would leave two in the log.
void WriteScoreTable(Program& p) {
  RestoreMissingLog(p);
  AppendDurably(LogFilePath(p.setup), FormatScoreTable(p.contest));
}

void ConfirmQuit(Program& p) {
  TextScreen& s = p.screen;
  // Has to be saved before ClearWindow sets up the prompt's own window, since the way back for a
  // refused quit depends on these values.
  const int left = s.WindowLeft(), top = s.WindowTop(), right = s.WindowRight(),
            bottom = s.WindowBottom(), cursor_x = s.WhereX(), cursor_y = s.WhereY();
  ClearWindow(s, 9, 22, 47, 22, 4, 15);
  s.Write("   Do you really want to quit?  (Y/N)");
  uint8_t key = p.platform.keyboard.ReadKey();
  if (key == 'y') key = 'Y';
  if (key == 'Y') {
    SaveConfiguration(p.setup);
    ClearWindow(s, 1, 1, 80, 25, 0, 11);
    std::minstd_rand random(p.platform.clock.RandomSeed());
    // The column is 1..40 and the row 1..20. The 26-character farewell thus ends at column 65 at
    // the latest and stays above row 21, which is cleared for the message below.
    const int x = static_cast<int>(random() % 40) + 1;
    const int y = static_cast<int>(random() % 20) + 1;
    s.GotoXY(x, y);
    for (const char c : kFarewell) {
      s.WriteChar(static_cast<uint8_t>(c));
      p.platform.timer.WaitMs(10);
    }
    ClearWindow(s, 1, 21, 80, 21, 0, 7);
    s.GotoXY(31, 1);
    s.Write("Writing contest results...");
    WriteScoreTable(p);
    p.platform.timer.WaitMs(500);
    ClearScreen(s);
    ExitProgram(0);
  }
  s.Window(9, 22, 57, 22);
  s.TextColor(7);
  s.TextBackground(1);
  // Redraws the row the prompt covered: 46 characters from column 9 reach column 54, past column
  // 47, where the prompt's window ended.
  for (int i = 0; i < 45; ++i) s.WriteChar(196);
  s.WriteChar(217);
  s.TextBackground(7);
  s.TextColor(1);
  // Back where the caller was drawing, so the entry line's cursor is where it left it.
  s.Window(left, top, right, bottom);
  // Cursor positions count from the window's corner, so the caller's window has to be set before
  // the cursor is moved.
  s.GotoXY(cursor_x, cursor_y);
  // An extended key's scan code belongs to this answer, not to the dispatcher.
  if (key == 0) p.platform.keyboard.ReadKey();
}

}  // namespace kolvarn
