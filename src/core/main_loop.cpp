#include "core/main_loop.h"

#include "actions/clock_tick.h"
#include "actions/entry_actions.h"
#include "actions/station_news.h"
#include "actions/typed_call.h"
#include "core/date_time_entry.h"
#include "core/dispatch.h"
#include "core/entry_line.h"
#include "core/key_tables.h"
#include "core/logging.h"
#include "editing/log_editor.h"
#include "display/call_checks.h"
#include "display/clock_line.h"
#include "display/entry_fields.h"
#include "display/live_dashboard.h"
#include "display/operating_screen.h"
#include "keyer/cw_keyer.h"
#include "keyer/morse.h"
#include "keyer/sender.h"
#include "rig/rig_follow.h"
#include "rules/reference_files.h"
#include "screen/screen_kit.h"
#include "setup/reference_loading.h"
#include "setup/setup_sequence.h"
#include "station/serial_numbers.h"
#include "station/shared_log.h"

namespace kolvarn {

void LoadReferenceData(Program& p) {
  BuildMorseTable(p.morse);
  LoadCwMessages(p);
  LoadDxccList(p.platform, p.ref);
  BuildPrefixOblastMap(p.ref);
  LoadKnownStations(p.platform, p.contest);
  BuildOblastList(p.ref);
}

void StartUp(Program& p) {
  ShowTitleScreen(p);
  ShowStartNotices(p);
  CheckFreeMemory(p.platform, p.contest);
  ClearStartNotices(p);
  LoadReferenceData(p);
  RunSetup(p);
  DrawOperatingScreen(p);
  if (p.setup.LoggingMode != kOperating) {
    EnterDate(p);
    CloseDatePrompt(p);
  }
}

void BeginLogging(Program& p) {
  if (p.setup.LoggingMode == kOperating) {
    SetDateFromClock(p);
  } else {
    p.op.LastMinuteText = "00";
  }
  p.op.LoopState = kLog;
  p.contest.MinuteQsoCounts.fill(0);
  p.rate.LastRateBlock = 0;
  // With the contest's year known: the station's log, and at a start with
  // nothing of ours, the station's QSOs before the first entry line.
  OpenSharedLog(p);
  WaitForStationLog(p);
  PublishLogToDashboard(p);
  OpenSerials(p);
}

void Main(Program& p) {
  StartUp(p);
  BeginLogging(p);
  RunMainLoop(p);
}

void RunMainLoop(Program& p) {
  for (;;) RunMainLoopTurn(p);
}

void RunMainLoopTurn(Program& p) {
  PrepareEntry(p);
  while (p.op.LoopState == kEditing) DispatchKey(p);
  EndLoopTurn(p);
}

void EndLoopTurn(Program& p) {
  // Keys are still served while a message queued behind the TU goes out,
  // after the TU decided to log: an entry emptied since then is edited on.
  if (p.op.LoopState == kLog && !EntryCanBeLogged(p)) p.op.LoopState = kRefresh;
  if (p.op.LoopState == kLog) {
    FollowRigForLogging(p);
    // A number still only shown (no message gave it) is reserved as logged.
    ReserveSerial(p);
    p.op.LastCall = p.entry.Call;
    p.op.LastSent = p.setup.SentNumber;
    LogQso(p);
    ForgetDeletedQso(p);  // the undo of Alt+Y lasts until the next QSO
    AdvanceSentSerial(p);
    if (p.clock.HourText != p.op.LastHourText) p.op.LastHourText = p.clock.HourText;
  }
}

void PrepareEntry(Program& p) {
  TextScreen& s = p.screen;
  if (p.op.LoopState == kLog) {
    ShowSentNumberForNextQso(p);
    DrawRecentQsos(p);
  }
  p.entry.IsDupe = false;
  p.entry.EnterCount = 0;
  DrawScoreTable(p);
  if (p.op.LoopState == kClear || p.op.LoopState == kLog) {
    p.entry.Call.clear();
    p.entry.Rcvd.clear();
    p.contest.Analysis.PredictedOblast.clear();
    if (p.setup.LoggingMode == kWritelog) p.clock.MinuteText.clear();
    p.entry.RcvdAutoFill = true;
    p.entry.ActiveField = 1;
    p.entry.Cursor = 1;
    SetWindow(s, area::kRcvdToLineEnd);
    s.ClrScr();
    SetWindow(s, area::kCallWindow);
    s.ClrScr();
    if (p.setup.LoggingMode == kWritelog) EnterTime(p);
  }
  p.op.LoopState = kEditing;
  p.contest.WorkedColumn = static_cast<uint8_t>(p.setup.Mode + 2 * p.setup.Band + 8);
  if (p.op.OblastWindowShown) DrawOblastWindow(p);
  // What was typed while the last QSO's TU went out starts this line.
  ServeHeldEntryKeys(p, SendingKeys());
  RefreshCallChecks(p);
}

ProgramExit RunProgram(Program& p) {
  try {
    Main(p);
  } catch (const ProgramExit& exit) {
    // An exit can come in the middle of sending, so the transmitter is released before returning.
    PttOff(p);
    return exit;
  }
}

}  // namespace kolvarn
