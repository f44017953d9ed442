#include "core/dispatch.h"

#include <array>
#include <initializer_list>

#include "actions/band_mode.h"
#include "actions/entry_actions.h"
#include "actions/keyer_actions.h"
#include "core/date_time_entry.h"
#include "core/entry_line.h"
#include "core/logging.h"
#include "core/quit.h"
#include "core/sending_loops.h"
#include "display/call_checks.h"
#include "display/clock_line.h"
#include "display/entry_fields.h"
#include "display/help_panel.h"
#include "display/right_panel.h"
#include "display/keyer_labels.h"
#include "display/operating_screen.h"
#include "editing/log_editor.h"
#include "keyer/dialogs.h"
#include "keyer/morse.h"
#include "keyer/sender.h"
#include "keyer/transmitter.h"
#include "platform/keys.h"
#include "platform/text.h"
#include "rig/rig_follow.h"
#include "screen/screen_kit.h"

namespace kolvarn {
namespace {

// Asleep until a key comes, waking only when the clock line's second changes.
void WaitForKeyShowingTheClock(Program& p) {
  do {
    UpdateClock(p);
  } while (!p.platform.keyboard.WaitForKeyUntilUs(NextClockChangeUs(p)));
  UpdateClock(p);
}

// The entry line's wait: as above, and whenever the radio has news (a new
// reading wakes the wait) its reading is followed. False when the radio changed
// band or mode: the loop turn ends as after a band key or Alt+M.
bool WaitForKeyFollowingTheRadio(Program& p) {
  for (;;) {
    UpdateClock(p);
    if (FollowRig(p)) return false;
    if (p.platform.keyboard.WaitForKeyOrNewsUntilUs(NextClockChangeUs(p))) break;
  }
  UpdateClock(p);
  return true;
}

// What a key needs before it acts; a key whose needs do not hold is ignored.
enum Need : uint8_t {
  kAlways = 0,
  kNeedCw = 1,
  kNeedOperating = 2,
  kNeedWritelog = 4,
  kNeedZota = 8,
  kNeedHelp = 16,
  kNeedQsos = 32,
};

struct KeyAction {
  uint8_t needs = kAlways;
  KeyHandler act = nullptr;
};

using KeyTable = std::array<KeyAction, 256>;

bool NeedsHold(const Program& p, uint8_t needs) {
  if ((needs & kNeedCw) && p.setup.Mode != kCw) return false;
  if ((needs & kNeedOperating) && p.setup.LoggingMode != kOperating) return false;
  if ((needs & kNeedWritelog) && p.setup.LoggingMode != kWritelog) return false;
  if ((needs & kNeedZota) && p.keyer.EnterStyle != kZota) return false;
  if ((needs & kNeedHelp) && !p.help.HelpVisible) return false;
  if ((needs & kNeedQsos) && p.contest.QsoSummaryList.empty()) return false;
  return true;
}

void Send(Program& p, int slot) { SendMessage(p, p.messages.Slot[slot], true); }

// --- plain-key actions ---

void ThroughHandlerTable(Program& p) {
  p.KeyHandlerTable[p.LastKey](p);
  if (p.entry.CallChanged) RefreshCallChecks(p);
}

void Backspace(Program& p) {
  DeleteLeft(p);
  if (p.setup.LoggingMode == kWritelog && p.entry.ActiveField == 1 && p.entry.Cursor == 1) {
    EnterTime(p);
  }
}

void ClearEntry(Program& p) { p.op.LoopState = kClear; }
void SendQuote(Program& p) { SendMessage(p, "\"", true); }

void ToggleHalfBaud(Program& p) {
  ClearWindow(p.screen, area::kStatusDialog, role::kStatusBackground, role::kHalfBaudNote);
  p.keyer.HalfBaud = !p.keyer.HalfBaud;
  if (p.keyer.HalfBaud) p.screen.Write("Half-baud sending");
  NormalColours(p.screen);
}

void PlusKey(Program& p) { PlusAction(p, msg::kPlus, false); }
void MinusKey(Program& p) { PlusAction(p, msg::kMinus, true); }
void SendMessage13(Program& p) { Send(p, msg::kBackslash); }
void SendMessage14(Program& p) { Send(p, msg::kTilde); }

constexpr KeyTable MakePlainKeys() {
  KeyTable t{};
  for (int c : {3, 9, 19, 32}) t[c] = {kAlways, &ThroughHandlerTable};
  for (int c = 47; c <= 90; ++c) {
    if (c != '=') t[c] = {kAlways, &ThroughHandlerTable};
  }
  t[key::kBackspace] = {kAlways, &Backspace};
  t[key::kCtrlEnter] = {kAlways, &LogOrMoveWithoutSending};
  t[key::kEnter] = {kAlways, &HandleEnterKey};
  t[key::kCtrlT] = {kNeedWritelog, &EnterTime};
  t[key::kCtrlW] = {kAlways, &ClearEntry};
  t[key::kEsc] = {kAlways, &EmptyActiveField};
  t['"'] = t['\''] = {kAlways, &SendQuote};
  t['*'] = {kNeedCw | kNeedOperating, &ToggleHalfBaud};
  t['+'] = t['='] = {kAlways, &PlusKey};
  t['-'] = t['_'] = {kAlways, &MinusKey};
  t['\\'] = t['|'] = {kNeedCw, &SendMessage13};
  t['`'] = t['~'] = {kNeedCw, &SendMessage14};
  return t;
}

constexpr KeyTable kPlainKeys = MakePlainKeys();

// --- extended-key actions ---

void ToggleCqMode(Program& p) { SetCqMode(p, !p.keyer.CqMode); }

void ShiftTab(Program& p) {
  if (p.setup.LoggingMode == kWritelog) {
    EnterTime(p);
  } else if (p.setup.Mode == kCw && p.keyer.EnterStyle == kZota) {
    ToggleCqMode(p);
  }
}

void AltT(Program& p) {
  if (p.setup.LoggingMode == kWritelog) {
    EnterTime(p);
  } else if (p.setup.Mode == kCw) {
    DropHelpPanelForEditor(p);
    EditCwMessages(p);
  }
}

void ToggleOblastWindow(Program& p) {
  if (p.op.OblastWindowShown) {
    HideOblastWindow(p);
    return;
  }
  ShowOblastWindow(p);
  // The window stays up for reading: the next key only closes the wait.
  if (p.setup.LoggingMode == kOperating) WaitForKeyShowingTheClock(p);
  p.platform.keyboard.NextKey();
  RefreshCallChecks(p);
}

void CheckCallKey(Program& p) { ShowCheckCallList(p); }

void AutoCqPause(Program& p) { AutoCqPauseDialog(p, p.keyer.HalfBaud); }
void PttDelay(Program& p) { PttDelayDialog(p, p.keyer.HalfBaud); }
void SendOneAs(Program& p) { SendOneAsDialog(p, p.keyer.HalfBaud); }
void SendNineAs(Program& p) { SendNineAsDialog(p, p.keyer.HalfBaud); }
void SendZeroAs(Program& p) { SendZeroAsDialog(p, p.keyer.HalfBaud); }

void SentNumberUp(Program& p) { StepSentNumber(p, +1); }
void SentNumberDown(Program& p) { StepSentNumber(p, -1); }
void SentNumberEdit(Program& p) {
  SentNumberDialog(p);
  StepSentNumber(p, 0);
}

void BandDown(Program& p) { StepBand(p, kBandDown); }
void BandUp(Program& p) { StepBand(p, kBandUp); }
void SpeedUp(Program& p) { ChangeSpeed(p, kFaster); }
void SpeedDown(Program& p) { ChangeSpeed(p, kSlower); }

void DateKey(Program& p) {
  EnterDate(p);
  CloseDatePrompt(p);
}

void CallCq(Program& p, int slot) {
  p.entry.EnterCount = 0;
  SetCqMode(p, true);
  Send(p, slot);
}
void F1(Program& p) { CallCq(p, msg::kF1); }
void F9(Program& p) { CallCq(p, msg::kF9); }
void F2(Program& p) { Send(p, msg::kF2); }
void F3(Program& p) { Send(p, msg::kF3); }
void F4(Program& p) {
  p.entry.EnterCount = 1;
  SetCqMode(p, false);
  Send(p, msg::kF4);
}
void F5(Program& p) { Send(p, msg::kF5); }
void F6(Program& p) { Send(p, msg::kF6); }
void F7(Program& p) { Send(p, msg::kF7); }
void F8(Program& p) { Send(p, msg::kF8); }
void F10(Program& p) {
  if (p.messages.Slot[msg::kF10].empty()) return;
  RunAutoCq(p);
  p.entry.EnterCount = 0;
}

void HelpUp(Program& p) { HelpPageUp(p.screen, p.help); }
void HelpDown(Program& p) { HelpPageDown(p.screen, p.help); }

void ToggleEnterStyle(Program& p) {
  p.keyer.EnterStyle = p.keyer.EnterStyle == kBrik ? kZota : kBrik;
  ShowEnterStyle(p);
  SetCqMode(p, false);
}

constexpr KeyTable MakeExtendedKeys() {
  using namespace key;
  constexpr uint8_t kCwOp = kNeedCw | kNeedOperating;
  constexpr uint8_t kCwZota = kNeedCw | kNeedZota;
  KeyTable t{};
  t[kShiftTab] = {kAlways, &ShiftTab};
  t[kAltQ] = {kAlways, &ConfirmQuit};
  t[kAltW] = {kAlways, &EmptyBothFields};
  t[kAltE] = {kNeedQsos, &LogEditor};
  t[kAltT] = {kAlways, &AltT};
  t[kAltY] = {kNeedQsos, &DeleteLastQso};
  t[kAltI] = {kAlways, &IncrementReceivedNumber};
  t[kAltO] = {kAlways, &ToggleOblastWindow};
  t[kAltA] = {kCwOp, &AutoCqPause};
  t[kAltS] = {kCwOp, &EditSpeed};
  t[kAltD] = {kAlways, &CheckCallKey};
  t[kAltH] = {kAlways, &ToggleHelpPanel};
  t[kAltJ] = {kAlways, &SentNumberUp};
  t[kAltK] = {kCwOp, &RunKeyboardSender};
  t[kAltL] = {kCwOp, &PttDelay};
  t[kAltX] = {kAlways, &ConfirmQuit};
  t[kAltC] = {kCwZota, &ToggleCqMode};
  t[kAltV] = t[kAltF1] = {kAlways, &BandDown};
  t[kAltB] = t[kAltF2] = {kAlways, &BandUp};
  t[kAltN] = {kNeedWritelog, &DateKey};
  t[kAltM] = t[kCtrlF1] = t[kCtrlF2] = {kAlways, &SwitchMode};
  t[kF1] = {kNeedCw, &F1};
  t[kF2] = {kNeedCw, &F2};
  t[kF3] = {kNeedCw, &F3};
  t[kF4] = {kNeedCw, &F4};
  t[kF5] = {kNeedCw, &F5};
  t[kF6] = {kNeedCw, &F6};
  t[kF7] = {kNeedCw, &F7};
  t[kF8] = {kNeedCw, &F8};
  t[kF9] = {kNeedCw, &F9};
  t[kF10] = {kCwOp, &F10};
  t[kHome] = {kAlways, &CursorHome};
  t[kUp] = t[kAltF10] = {kCwOp, &SpeedUp};
  t[kPgUp] = {kNeedHelp, &HelpUp};
  t[kLeft] = {kAlways, &CursorLeft};
  t[kRight] = {kAlways, &CursorRight};
  t[kEnd] = {kAlways, &CursorEnd};
  t[kDown] = t[kAltF9] = {kCwOp, &SpeedDown};
  t[kPgDn] = {kNeedHelp, &HelpDown};
  t[kIns] = {kAlways, &CallAndNumberToReceived};
  t[kDel] = {kAlways, &DeleteAtCursor};
  t[kAlt1] = {kCwOp, &SendOneAs};
  t[kAlt9] = {kCwOp, &SendNineAs};
  t[kAlt0] = {kCwOp, &SendZeroAs};
  t[kF11] = {kCwZota, &ToggleCqMode};
  t[kF12] = {kAlways, &LogOrSwitchField};
  t[kCtrlIns] = {kCwOp, &ToggleEnterStyle};
  t[kAltPgUp] = {kAlways, &SentNumberUp};
  t[kAltPgDn] = {kAlways, &SentNumberDown};
  t[kAltIns] = {kAlways, &SentNumberEdit};
  return t;
}

constexpr KeyTable kExtendedKeys = MakeExtendedKeys();

void Act(Program& p, const KeyAction& a) {
  if (a.act != nullptr && NeedsHold(p, a.needs)) a.act(p);
}

// Serves the sending commands typed while the last message went out.
void ServeQueuedCommands(Program& p) {
  do {
    UpdateClock(p);
    const uint8_t c = p.keyer.PendingCommand;
    p.keyer.PendingCommand = 0;
    if ((c >= msg::kF1 && c <= msg::kF10) || (c >= msg::kMinus && c <= msg::kIns)) {
      SendMessage(p, " " + p.messages.Slot[c], true);
    } else if (c == msg::kPlus) {
      SendMessageBeforeLogging(p, " " + p.messages.Slot[msg::kPlus]);
      QueuedPlusRule(p);
    } else if (c == msg::kQueuedEnter) {
      HandleEnterKey(p);
    }
  } while (p.keyer.PendingCommand != 0);
}

}  // namespace

void SwitchMode(Program& p) {
  SetMode(p, p.setup.Mode == kCw ? kSsb : kCw);
}

void DispatchKey(Program& p) {
  Keyboard& keyboard = p.platform.keyboard;
  if (p.setup.LoggingMode == kOperating) {
    p.entry.CallChanged = false;
    ServeHeldEntryKeys(p);
    if (HasTransmitter(p)) ServeQueuedCommands(p);
    if (p.op.LoopState > kEditing) return;
    if (!WaitForKeyFollowingTheRadio(p)) return;
    p.keyer.AutoCqRunning = false;
    p.keyer.StopSending = false;
  } else {
    RestoreEntryCursor(p);
  }
  const Key k = UpperKey(keyboard.NextKey());
  p.LastKey = CharOf(k);
  if (IsExtended(k)) {
    Act(p, kExtendedKeys[k & 0xFF]);
  } else {
    Act(p, kPlainKeys[k]);
  }
}

}  // namespace kolvarn
