/*
 * Prepares the start-up data in three independent steps, each with its own notice window that is
 * erased before the step returns normally. The memory check sets the summary capacity and can end
 * the program, while a missing data file does not stop the start by itself. Both files are looked
 * up by bare name, so they must lie in the current directory.
 */
#include "setup/reference_loading.h"

#include <algorithm>
#include <optional>
#include <string>

#include "platform/files.h"
#include "rules/reference_files.h"
#include "screen/screen_kit.h"

namespace kolvarn {

// Leaves in one of three ways: a return with SummaryCapacity set, a ProgramExit with code 1 when
// memory is short, or a normal end on Alt+X or Alt+Q.
void CheckFreeMemory(Platform& p, ContestState& contest) {
  TextScreen& s = p.screen;
  ClearWindow(s, setup_area::kMemoryNotice, role::kScreenBackground, role::kSetupLabel);
  // The machine may have gigabytes; the figure shown is what the logger can use.
  const uint32_t free_bytes = std::min(p.memory.LargestFreeBlock(), kMemoryFigureCap);
  if (free_bytes < kReservedBytes) {
    s.WriteLn(" Not enough free memory");
    s.Write("    for operations!");
    Beep(p, 880, 100);
    p.timer.WaitMs(3000);
    ClearScreen(s);
    // The screen has just been cleared, so the exception carries the message again.
    throw ProgramExit{1, "Not enough free memory for operations!"};
  }
  contest.SummaryCapacity = SummaryCapacityFor(free_bytes);
  s.WriteLn("    " + std::to_string(free_bytes / 1000) + " kB free memory");
  // Integer division rounds down to a full hundred: a capacity of 5678 is shown as 5600, which
  // keeps "more than" true. The stored capacity is not rounded.
  s.WriteLn(" for more than " + std::to_string(contest.SummaryCapacity / 100 * 100) + " QSOs!");
  s.WriteLn("           OK ?");
  s.Write("   Any key to continue        or  \"Alt+X\" to EXIT");
  const Key k = p.keyboard.NextKey();
  if (k == Ext(key::kAltX) || k == Ext(key::kAltQ)) {
    ClearScreen(s);
    ExitProgram(0);
  }
  ClearWindow(s, setup_area::kMemoryNotice, role::kScreenBackground, role::kSetupLabel);
}

// The table is filled before the file is known to exist, so FillDxccTable must also take an empty
// optional.
void LoadDxccList(Platform& p, ReferenceTables& ref) {
  const std::optional<std::string> content = ReadWholeFile("DXCC.lst");
  FillDxccTable(ref, content);
  if (content) return;

  TextScreen& s = p.screen;
  ClearWindow(s, setup_area::kDxccNotice, role::kScreenBackground, role::kFileNotice);
  s.WriteLn("  FILE \"DXCC.lst\" IS NOT FOUND");
  s.WriteLn("     (needed for detecting");
  s.WriteLn("   QSO points and multipliers");
  s.WriteLn("     in Kolvarn the Contest)");
  s.WriteLn("  OK ?     Any key to continue,");
  s.Write("           \"Alt+X\" to EXIT...");
  // No key is read here, because ErrorTone with true waits for one and handles Alt+X itself.
  ErrorTone(p, true);
  ClearWindow(s, setup_area::kDxccNotice, role::kScreenBackground, role::kScreenBackground);
}

void LoadKnownStations(Platform& p, ContestState& contest) {
  const std::optional<std::string> content = ReadWholeFile("Stns.dta");
  // A missing station file is passed over without a notice, and the contest state stays unchanged.
  if (!content) return;
  TextScreen& s = p.screen;
  SetWindow(s, setup_area::kStationsNotice);
  GotoXY(s, kWindowHome);
  s.Write("Reading stations data...");
  for (const std::string& line : SplitLines(*content)) AddKnownStations(contest, p.memory, line);
  // Clears just the notice, since its window is still the current one; adding stations is not
  // given the screen.
  s.ClrScr();
}

}  // namespace kolvarn
