/*
 * Asks the operator to confirm quitting. On Y it saves the configuration, shows a farewell at a
 * random place, appends the score table to the log and ends the program. On another answer it
 * mends the frame, restores the caller's window and cursor and returns.
 */
#include "core/quit.h"

#include <random>
#include <string_view>

#include "core/logging.h"
#include "editing/rewrite.h"
#include "logfile/log_format.h"
#include "logfile/qso_log.h"
#include "logfile/score_table.h"
#include "platform/files.h"
#include "platform/keys.h"
#include "screen/screen_kit.h"
#include "setup/config.h"

namespace kolvarn {

namespace {

constexpr std::string_view kFarewell = "GOOD LUCK IN THE CONTEST !";

}  // namespace

void WriteScoreTable(Program& p) {
  // Comes before the append, so that whatever it writes to the log stands ahead of the end
  // section.
  RestoreMissingLog(p, QsosOutsideSummaryList(p.contest), {});
  AppendDurably(LogFilePath(p.setup), FormatScoreTable(p.contest), LinkUse::kWriteThrough);
  NoteLogWritten(p);
}

void ConfirmQuit(Program& p) {
  TextScreen& s = p.screen;
  // Read before the prompt's ClearWindow changes the window; the declining path puts these values
  // back.
  const int left = s.WindowLeft(), top = s.WindowTop(), right = s.WindowRight(),
            bottom = s.WindowBottom(), cursor_x = s.WhereX(), cursor_y = s.WhereY();
  ClearWindow(s, area::kQuitPrompt, role::kNoticeBackground, role::kNotice);
  s.Write("   Do you really want to quit?  (Y/N)");
  // An extended key is read whole: its scan code belongs to this answer, not
  // to the dispatcher.
  if (UpperKey(p.platform.keyboard.NextKey()) == 'Y') {
    SaveConfiguration(p.setup);
    ClearWindow(s, area::kScreen, role::kScreenBackground, role::kFarewell);
    std::minstd_rand random(p.platform.clock.RandomSeed());
    // Screen positions start at 1 and the remainder at 0, so a remainder of 0 becomes column 1.
    const int x = static_cast<int>(random() % area::kFarewellColumns) + 1;
    const int y = static_cast<int>(random() % area::kFarewellRows) + 1;
    s.GotoXY(x, y);
    for (const char c : kFarewell) {
      s.WriteChar(static_cast<uint8_t>(c));
      p.platform.timer.WaitMs(10);
    }
    ClearWindow(s, area::kResultsLine, role::kScreenBackground, role::kScreenText);
    GotoXY(s, area::kResultsText);
    s.Write("Writing contest results...");
    WriteScoreTable(p);
    p.platform.timer.WaitMs(500);
    ClearScreen(s);
    ExitProgram(0);
  }
  SetWindow(s, area::kQuitPromptLine);
  s.TextColor(role::kFrame);
  s.TextBackground(role::kBody);
  for (int i = 0; i < area::kQuitFrameRun; ++i) s.WriteChar(196);
  s.WriteChar(217);
  NormalColours(s);
  // Back where the caller was drawing, so the entry line's cursor is where it left it.
  s.Window(left, top, right, bottom);
  // The position counts from the window's corner, so the window has to be restored first.
  s.GotoXY(cursor_x, cursor_y);
}

}  // namespace kolvarn
