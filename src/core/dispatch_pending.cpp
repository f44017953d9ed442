// Placeholder until the entry line lands: only Alt+H and Alt+X are served.
#include "core/clock.h"
#include "core/dispatch.h"
#include "logfile/quit.h"

namespace kolvarn {

// Defines functions that dispatch.cpp and entry_line.cpp define too, so a program can link either
// set but not both. Filling the whole table keeps any lookup callable.
void BuildKeyHandlerTable(Program& p) { p.KeyHandlerTable.fill(&IgnoreKey); }

// Polls every 40 ms and handles one key per call. A plain key is read and dropped; only after a 0
// is the second byte fetched.
void DispatchKey(Program& p) {
  while (!p.platform.keyboard.KeyPressed()) p.platform.timer.WaitMs(40);
  if (p.platform.keyboard.ReadKey() != 0) return;
  const uint8_t scan = p.platform.keyboard.ReadKey();
  if (scan == 45 || scan == 16) ConfirmQuit(p);
  if (scan == 35) {
    p.help.HelpVisible = !p.help.HelpVisible;
    // Reset on each toggle, so the panel opens from scroll position 0.
    p.help.HelpScroll = 0;
    if (p.help.HelpVisible) ShowHelpPanel(p.screen, p.help);
  }
  if (scan == 73 && p.help.HelpVisible) HelpPageUp(p.screen, p.help);
  if (scan == 81 && p.help.HelpVisible) HelpPageDown(p.screen, p.help);
}

void RestoreEntryCursor(Program&) {}
// The same code whatever the fields hold.
int EntryFillCode(const Program&) { return 0; }
void IgnoreKey(Program&) {}
void ToggleNeededMult(Program&) {}
void DeleteLeft(Program&) {}
void SwitchField(Program&) {}
void QueueEnter(Program&) {}
void ToggleSidetone(Program&) {}
void StopKey(Program&) {}
void QueueTuAndLog(Program&) {}
void QueueMessage12(Program&) {}
void QueueMessage13(Program&) {}
void QueueMessage14(Program&) {}
void InsertChar(Program&) {}

void UpdateClock(Program&) {}
void SetDateFromClock(Program&) {}
void EnterDate(Program&) {}
void EnterTime(Program&) {}

}  // namespace kolvarn
