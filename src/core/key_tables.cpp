#include "core/key_tables.h"

#include <array>
#include <utility>
#include <vector>

#include "actions/band_mode.h"
#include "actions/clock_tick.h"
#include "actions/entry_actions.h"
#include "actions/keyer_actions.h"
#include "actions/right_panel.h"
#include "actions/typed_call.h"
#include "actions/station_news.h"
#include "actions/talk.h"
#include "core/date_time_entry.h"
#include "core/dispatch.h"
#include "core/entry_line.h"
#include "core/quit.h"
#include "core/sending_loops.h"
#include "display/call_checks.h"
#include "display/clock_line.h"
#include "display/entry_fields.h"
#include "display/help_panel.h"
#include "display/keyer_labels.h"
#include "display/operating_screen.h"
#include "editing/log_editor.h"
#include "keyer/cw_keyer.h"
#include "keyer/dialogs.h"
#include "keyer/morse.h"
#include "keyer/sender.h"
#include "platform/input.h"
#include "keyer/transmitter.h"
#include "keyer/voice_recording.h"
#include "platform/keys.h"
#include "rig/rig_follow.h"
#include "screen/screen_kit.h"
#include "setup/log_head_prompts.h"
#include "setup/setup_screens.h"

namespace kolvarn {
namespace {

// The detail of a row, where one action serves a key in both tables.
enum Detail : uint8_t {
  kAtEntryLine = 0,
  // At the entry line, a key that changed the call has the checks follow at
  // once (while sending they follow at the next word gap).
  kChecksFollow = 1,
  // A message is going out: a sending key queues its message for the end of
  // this one instead of sending, and the editing keys draw less.
  kWhileSending = 2,
};

bool WhileSending(KeyPress k) { return (k.detail & kWhileSending) != 0; }

// --- conditions ---

bool IsCw(const Program& p) { return p.setup.Mode == kCw; }
bool IsCwOperating(const Program& p) { return IsCw(p) && p.setup.LoggingMode == kOperating; }
bool IsWritelog(const Program& p) { return p.setup.LoggingMode == kWritelog; }
bool IsOperating(const Program& p) { return p.setup.LoggingMode == kOperating; }
bool IsCwZota(const Program& p) { return IsCw(p) && p.keyer.EnterStyle == kZota; }
// The mode has a back end: CW always, SSB with recorded messages.
bool Sends(const Program& p) { return HasTransmitter(p); }
bool SendsOperating(const Program& p) { return Sends(p) && p.setup.LoggingMode == kOperating; }
bool HelpShown(const Program& p) { return p.help.HelpVisible; }
bool HasQsos(const Program& p) { return !p.contest.QsoSummaryList.empty(); }
bool HasStation(const Program& p) { return p.platform.station != nullptr; }

void Send(Program& p, int slot) { SendTypingAhead(p, p.messages.Slot[slot], slot); }

void Queue(Program& p, uint8_t command) { p.keyer.PendingCommand = command; }

// A command queued during auto-CQ is served once the calling stops.
void QueueEndingAutoCq(Program& p, uint8_t command) {
  Queue(p, command);
  if (p.keyer.AutoCqRunning) p.keyer.StopSending = true;
}

void ChecksFollow(Program& p, KeyPress k) {
  if ((k.detail & kChecksFollow) != 0 && p.entry.CallChanged) RefreshCallChecks(p);
}

// --- keys of both tables ---

void NeededMultKey(Program& p, KeyPress k) {
  ToggleNeededMult(p);
  ChecksFollow(p, k);
}

void BackspaceKey(Program& p, KeyPress /*k*/) {
  DeleteLeft(p);
  if (p.setup.LoggingMode == kWritelog && p.entry.ActiveField == 1 && p.entry.Cursor == 1) {
    EnterTime(p);
  }
}

void SwitchFieldKey(Program& p, KeyPress k) {
  SwitchField(p);
  ChecksFollow(p, k);
}

void SidetoneKey(Program& p, KeyPress k) {
  ToggleSidetone(p);
  ChecksFollow(p, k);
}

void CharacterKey(Program& p, KeyPress k) {
  InsertChar(p, static_cast<char>(k.key));
  ChecksFollow(p, k);
}

void EnterKey(Program& p, KeyPress k) {
  if (WhileSending(k)) {
    Queue(p, msg::kQueuedEnter);
  } else {
    HandleEnterKey(p);
  }
}

void EscKey(Program& p, KeyPress k) {
  if (WhileSending(k)) {
    StopSendingNow(p);
  } else {
    EmptyActiveField(p);
  }
}

// '"' sends itself at the entry line; while sending it queues message 14 as
// ',' does.
void QuoteKey(Program& p, KeyPress k) {
  if (WhileSending(k)) {
    Queue(p, msg::kTilde);
  } else {
    SendTypingAhead(p, "\"");
  }
}

void PlusKey(Program& p, KeyPress k) {
  if (WhileSending(k)) {
    Queue(p, msg::kPlus);
  } else {
    PlusAction(p, msg::kPlus, false);
  }
}

void MinusKey(Program& p, KeyPress k) {
  if (WhileSending(k)) {
    Queue(p, msg::kMinus);
  } else {
    PlusAction(p, msg::kMinus, true);
  }
}

void BackslashKey(Program& p, KeyPress k) {
  if (WhileSending(k)) {
    Queue(p, msg::kBackslash);
  } else {
    Send(p, msg::kBackslash);
  }
}

void TildeKey(Program& p, KeyPress k) {
  if (WhileSending(k)) {
    Queue(p, msg::kTilde);
  } else {
    Send(p, msg::kTilde);
  }
}

// Alt+W: at the entry line the received field is cleared to the line's end,
// the partial checks go and the fill and Enter counts start again; while
// sending only through column 50, and the counts stay.
void ClearQsoKey(Program& p, KeyPress k) {
  if (!WhileSending(k)) {
    EmptyBothFields(p);
    return;
  }
  EntryLine& e = p.entry;
  e.Call.clear();
  e.Rcvd.clear();
  ClearWindow(p.screen, area::kRcvdThroughDupe, role::kEntryBackground, role::kEntryText);
  ClearWindow(p.screen, area::kCallText, role::kEntryBackground, role::kEntryText);
  e.ActiveField = 1;
  e.Cursor = 1;
  e.CallChanged = true;
  RestoreEntryCursor(p);
  if (p.keyer.AutoCqRunning) p.keyer.StopSending = true;
}

void CallCq(Program& p, int slot) {
  p.entry.EnterCount = 0;
  SetCqMode(p, true);
  Send(p, slot);
}

// F1-F10 send their message; F1 and F9 call CQ, F4 answers one, F10 starts
// auto-CQ. While sending each is queued as it stands and ends auto-CQ.
void FunctionKey(Program& p, KeyPress k) {
  const int slot = k.key - Ext(key::kF1) + msg::kF1;
  if (WhileSending(k)) {
    QueueEndingAutoCq(p, static_cast<uint8_t>(slot));
    return;
  }
  switch (slot) {
    case msg::kF1:
    case msg::kF9:
      CallCq(p, slot);
      break;
    case msg::kF4:
      p.entry.EnterCount = 1;
      SetCqMode(p, false);
      Send(p, slot);
      break;
    case msg::kF10:
      if (p.messages.Slot[msg::kF10].empty()) return;
      RunAutoCq(p);
      p.entry.EnterCount = 0;
      break;
    default:
      Send(p, slot);
      break;
  }
}

void InsKey(Program& p, KeyPress k) {
  if (WhileSending(k)) {
    QueueEndingAutoCq(p, msg::kIns);
  } else {
    CallAndNumberToReceived(p);
  }
}

void CursorKey(Program& p, KeyPress k) {
  EditEntryField(p.entry, k.key);
  if (WhileSending(k)) RestoreEntryCursor(p);
}

// Del: at the entry line the checks follow a changed call at once; while
// sending at the next word gap.
void DelKey(Program& p, KeyPress k) {
  if (!WhileSending(k)) {
    DeleteAtCursor(p);
    return;
  }
  EntryLine& e = p.entry;
  EditEntryField(e, k.key);
  if (e.ActiveField == 1) {
    DrawCallField(p);
    e.CallChanged = true;
  } else {
    DrawRcvdField(p);
  }
  RestoreEntryCursor(p);
}

// Up and Down (Alt+F10, Alt+F9): the speed; while sending the message goes on
// at the new speed from its next element.
void SpeedKey(Program& p, KeyPress k) {
  const bool faster = k.key == Ext(key::kUp) || k.key == Ext(key::kAltF10);
  ChangeSpeed(p, faster ? kFaster : kSlower);
  if (!WhileSending(k)) return;
  p.sender.Step = p.setup.SpeedIndex;
  RestoreEntryCursor(p);
}

// --- keys of the entry line only ---

void ClearEntry(Program& p) { p.op.LoopState = kClear; }

void ToggleHalfBaud(Program& p) {
  ClearWindow(p.screen, area::kStatusDialog, role::kStatusBackground, role::kHalfBaudNote);
  p.keyer.HalfBaud = !p.keyer.HalfBaud;
  if (p.keyer.HalfBaud) p.screen.Write("Half-baud sending");
  NormalColours(p.screen);
}

void ToggleCqMode(Program& p) { SetCqMode(p, !p.keyer.CqMode); }

void ShiftTab(Program& p) {
  if (p.setup.LoggingMode == kWritelog) {
    EnterTime(p);
  } else if (IsCwZota(p)) {
    ToggleCqMode(p);
  }
}

void AltT(Program& p) {
  if (p.setup.LoggingMode == kWritelog) {
    EnterTime(p);
  } else if (IsCw(p)) {
    DropHelpPanelForEditor(p);
    EditCwMessages(p);
  } else if (CanRecordVoice(p)) {
    // The SSB messages are recordings: they are made here.
    RecordVoiceMessages(p);
  }
}

// Asleep until a key comes, waking only when the clock line's second changes.
void WaitForKeyShowingTheClock(Program& p) {
  do {
    UpdateClock(p);
  } while (!p.platform.keyboard.WaitForKeyUntilUs(NextClockChangeUs(p)));
  UpdateClock(p);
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

void BandDown(Program& p) { StepBandByKey(p, kBandDown); }
void BandUp(Program& p) { StepBandByKey(p, kBandUp); }

void DateKey(Program& p) {
  EnterDate(p);
  CloseDatePrompt(p);
}

void HelpUp(Program& p) { HelpPageUp(p); }
void HelpDown(Program& p) { HelpPageDown(p); }

// The radio's news at the entry line: its band and mode are followed (a
// change ends the loop turn). Elsewhere the reading waits for the entry line.
void FollowTheRadio(Program& p) { FollowRig(p); }

// Other PCs' QSOs, in batches with a key answered between any two.
void ServeTheStation(Program& p) {
  while (ServeStationNews(p) && !p.platform.keyboard.KeyPressed()) {
  }
}

// --- the auto-CQ pause ---

// A key typed into the pause ends the calling and is served as while sending.
void EndPauseAndServe(Program& p, KeyPress k) {
  p.keyer.StopSending = true;
  DispatchKeyIn(SendingKeys(), p, k.key);
}

void EndPause(Program& p) { p.keyer.StopSending = true; }
// The pause only notes half-baud for the next call; nothing is drawn.
void NoteHalfBaud(Program& p) { p.keyer.HalfBaud = !p.keyer.HalfBaud; }

// --- the keyboard sender ---

void EndKeyboardSender(Program& p) { p.sender.KeyboardSenderOn = false; }

void SendTyped(Program& p, KeyPress k) { SendKeyboardCharacter(p, static_cast<uint8_t>(k.key)); }

void SendDeOwnCall(Program& p) { SendMessage(p, "DE $", {}); }

void WordGap(Program& p) {
  Timer& timer = p.platform.timer;
  const uint64_t end = timer.NowUs() + 6 * DotUs(p.setup.SpeedIndex);
  ShowKeyed(p, ' ');
  timer.WaitUntilUs(end);
}

// A stored message, sent without type-ahead: the keys typed meanwhile are the
// next text to send.
void SendStoredKey(Program& p, KeyPress k) {
  int slot = msg::kBackslash;
  if (k.key == '-' || k.key == '_') slot = msg::kMinus;
  if (IsExtended(k.key)) slot = k.key - Ext(key::kF1) + msg::kF1;
  SendMessage(p, p.messages.Slot[slot], {}, slot);
}

void SendTuAndLog(Program& p) {
  SendMessage(p, p.messages.Slot[msg::kPlus], {}, msg::kPlus);
  const int code = EntryFillCode(p);
  if ((code == kFillBoth || code == kFillCqBoth) && !p.keyer.StopSending) {
    p.op.LoopState = kLog;
    EndKeyboardSender(p);
  }
}

void KeyboardSenderHelp(Program& p) { ToggleHelpPanelInKeyboardSender(p); }
void KeyboardSenderHelpUp(Program& p) { ScrollHelpPanelInKeyboardSender(p, true); }
void KeyboardSenderHelpDown(Program& p) { ScrollHelpPanelInKeyboardSender(p, false); }

// The help panel's entries, as the rows name them.
namespace help {
constexpr std::string_view kAltA = "Alt+A   Set AUTO-CQ delay";
constexpr std::string_view kAltBV = "Alt+B/V Bands \x18\x19";
constexpr std::string_view kAltC = "Alt+C   Set CQ/S&P";
constexpr std::string_view kAltD = "Alt+D   Check Call";
constexpr std::string_view kAltE = "Alt+E   Edit Log";
constexpr std::string_view kAltH = "Alt+H   Help On/Off";
constexpr std::string_view kAltI = "Alt+I   Inc Rec_Number";
constexpr std::string_view kAltK = "Alt+K   Keyboard On/Off";
constexpr std::string_view kAltL = "Alt+L   Set PTT Delay";
constexpr std::string_view kAltM = "Alt+M   Change Mode";
constexpr std::string_view kAltN = "Alt+N   New Date";
constexpr std::string_view kAltO = "Alt+O   Oblasts list";
constexpr std::string_view kAltS = "Alt+S   Edit CW speed";
constexpr std::string_view kAltT = "Alt+T   Edit CW/SSB MSGs";
constexpr std::string_view kAltW = "Alt+W   Clear QSO";
constexpr std::string_view kAltX = "Alt+X/Q Exit program";
constexpr std::string_view kAltY = "Alt+Y   Delete last QSO";
constexpr std::string_view kAlt0 = "Alt+0   Edit sending \"0\"";
constexpr std::string_view kAlt1 = "Alt+1   Edit sending \"1\"";
constexpr std::string_view kAlt9 = "Alt+9   Edit sending \"9\"";
constexpr std::string_view kAltF1F2 = "Alt+F1/F2  Bands \x18\x19";
constexpr std::string_view kAltF9F10 = "Alt+F9/F10 CW Speed \x19\x18";
constexpr std::string_view kAltU = "Alt+U   Undo delete QSO";
constexpr std::string_view kAltIns = "Alt+Ins    Set New Sent";
constexpr std::string_view kAltPgUp = "Alt+PgUp/J Inc Sent_NR";
constexpr std::string_view kAltPgDn = "Alt+PgDwn  Dec Sent_NR";
constexpr std::string_view kCtrlC = "Ctrl+C  Show needed mult";
constexpr std::string_view kCtrlS = "Ctrl+S     Sound On/Off";
constexpr std::string_view kCtrlT = "Ctrl+T     Set UTC";
constexpr std::string_view kCtrlW = "Ctrl+W     Clear QSO";
constexpr std::string_view kCtrlIns = "Ctrl+Ins   ZOTA/BRIK";
constexpr std::string_view kCtrlEnter = "Ctrl+Enter Logging QSO";
constexpr std::string_view kShiftTab = "Shift+Tab  Set CQ/S&P";
constexpr std::string_view kCtrlF1F2 = "Ctrl+F1/F2 Change Mode";
constexpr std::string_view kF1F10 = "F1-F10     Send CW msg";
constexpr std::string_view kF10 = " F10     CQ AutoSender";
constexpr std::string_view kF11 = " F11     Set CQ/S&P";
constexpr std::string_view kF12 = " F12     Logging QSO";
constexpr std::string_view kUpDown = " \x18 \x19     CW speed  \x18\x19";
constexpr std::string_view kIns = " Ins     Send STN + NR";
constexpr std::string_view kPlus = "  +/=    Send \"TU\"+OWN";
constexpr std::string_view kMinus = "  -/_    Send \"TU\"+ NR";
constexpr std::string_view kBackslash = "  \\      Send \"?\"";
constexpr std::string_view kStar = "  *      Half-baud send";
constexpr std::string_view kEsc = " Esc     Delete Stn/Rec";
}  // namespace help

using namespace key;  // NOLINT(google-build-using-namespace): the tables name keys by the dozen

// One row per key, first match wins: a key whose condition fails is ignored.
// Help goes on the rows of the keys an entry names, not on their aliases.
constexpr std::array kEntryLine = {
    Bind(kCtrlC, nullptr, &NeededMultKey, help::kCtrlC, kChecksFollow),
    Bind(kBackspace, nullptr, &BackspaceKey),
    Bind(kTab, nullptr, &SwitchFieldKey, {}, kChecksFollow),
    Bind(' ', nullptr, &SwitchFieldKey, {}, kChecksFollow),
    Bind(kCtrlEnter, nullptr, &Run<LogOrMoveWithoutSending>, help::kCtrlEnter),
    Bind(kEnter, nullptr, &EnterKey),
    Bind(kCtrlS, nullptr, &SidetoneKey, help::kCtrlS, kChecksFollow),
    Bind(kCtrlT, &IsWritelog, &Run<EnterTime>, help::kCtrlT),
    Bind(kCtrlW, nullptr, &Run<ClearEntry>, help::kCtrlW),
    Bind(kEsc, nullptr, &EscKey, help::kEsc),
    Bind('"', nullptr, &QuoteKey),
    Bind('\'', nullptr, &QuoteKey),
    Bind('*', &IsCwOperating, &Run<ToggleHalfBaud>, help::kStar),
    Bind('+', nullptr, &PlusKey, help::kPlus),
    Bind('=', nullptr, &PlusKey, help::kPlus),
    Bind('-', nullptr, &MinusKey, help::kMinus),
    Bind('_', nullptr, &MinusKey, help::kMinus),
    Bind('\\', &Sends, &BackslashKey, help::kBackslash),
    Bind('|', &Sends, &BackslashKey),
    Bind('`', &Sends, &TildeKey),
    Bind('~', &Sends, &TildeKey),
    BindRun('/', '9', nullptr, &CharacterKey, {}, kChecksFollow),
    Bind('?', nullptr, &CharacterKey, {}, kChecksFollow),
    BindRun('A', 'Z', nullptr, &CharacterKey, {}, kChecksFollow),
    // Typed but taken by no field: only a call changed before is followed up.
    BindRun(':', '<', nullptr, &ChecksFollow, {}, kChecksFollow),
    Bind('>', nullptr, &ChecksFollow, {}, kChecksFollow),
    Bind('@', nullptr, &ChecksFollow, {}, kChecksFollow),

    Bind(Ext(kShiftTab), nullptr, &Run<ShiftTab>, help::kShiftTab),
    Bind(Ext(kAltQ), nullptr, &Run<ConfirmQuit>, help::kAltX),
    Bind(Ext(kAltW), nullptr, &ClearQsoKey, help::kAltW),
    Bind(Ext(kAltE), &HasQsos, &Run<LogEditor>, help::kAltE),
    Bind(Ext(kAltT), nullptr, &Run<AltT>, help::kAltT),
    Bind(Ext(kAltY), &HasQsos, &Run<DeleteLastQso>, help::kAltY),
    Bind(Ext(kAltU), nullptr, &Run<RestoreDeletedQso>, help::kAltU),
    Bind(Ext(kAltI), nullptr, &Run<IncrementReceivedNumber>, help::kAltI),
    Bind(Ext(kAltO), nullptr, &Run<ToggleOblastWindow>, help::kAltO),
    Bind(Ext(kAltP), &HasStation, &Run<ToggleStationPanel>, station_help::kPanel),
    Bind(Ext(kAltA), &SendsOperating, &Run<AutoCqPause>, help::kAltA),
    Bind(Ext(kAltS), &IsCwOperating, &Run<EditSpeed>, help::kAltS),
    Bind(Ext(kAltD), nullptr, &Run<CheckCallKey>, help::kAltD),
    Bind(Ext(kAltH), nullptr, &Run<ToggleHelpPanel>, help::kAltH),
    Bind(Ext(kAltJ), nullptr, &Run<SentNumberUp>, help::kAltPgUp),
    Bind(Ext(kAltK), &IsCwOperating, &Run<RunKeyboardSender>, help::kAltK),
    Bind(Ext(kAltL), &IsCwOperating, &Run<PttDelay>, help::kAltL),
    Bind(Ext(kAltX), nullptr, &Run<ConfirmQuit>, help::kAltX),
    Bind(Ext(kAltC), &IsCwZota, &Run<ToggleCqMode>, help::kAltC),
    Bind(Ext(kAltV), nullptr, &Run<BandDown>, help::kAltBV),
    Bind(Ext(kAltF1), nullptr, &Run<BandDown>, help::kAltF1F2),
    Bind(Ext(kAltB), nullptr, &Run<BandUp>, help::kAltBV),
    Bind(Ext(kAltF2), nullptr, &Run<BandUp>, help::kAltF1F2),
    Bind(Ext(kAltN), &IsWritelog, &Run<DateKey>, help::kAltN),
    Bind(Ext(kAltM), nullptr, &Run<SwitchMode>, help::kAltM),
    Bind(Ext(kCtrlF1), nullptr, &Run<SwitchMode>, help::kCtrlF1F2),
    Bind(Ext(kCtrlF2), nullptr, &Run<SwitchMode>, help::kCtrlF1F2),
    BindRun(Ext(kF1), Ext(kF9), &Sends, &FunctionKey, help::kF1F10),
    Bind(Ext(kF10), &SendsOperating, &FunctionKey, help::kF10),
    Bind(Ext(kHome), nullptr, &CursorKey),
    Bind(Ext(kUp), &IsCwOperating, &SpeedKey, help::kUpDown),
    Bind(Ext(kAltF10), &IsCwOperating, &SpeedKey, help::kAltF9F10),
    Bind(Ext(kPgUp), &HelpShown, &Run<HelpUp>),
    Bind(Ext(kLeft), nullptr, &CursorKey),
    Bind(Ext(kRight), nullptr, &CursorKey),
    Bind(Ext(kEnd), nullptr, &CursorKey),
    Bind(Ext(kDown), &IsCwOperating, &SpeedKey, help::kUpDown),
    Bind(Ext(kAltF9), &IsCwOperating, &SpeedKey, help::kAltF9F10),
    Bind(Ext(kPgDn), &HelpShown, &Run<HelpDown>),
    Bind(Ext(kIns), nullptr, &InsKey, help::kIns),
    Bind(Ext(kDel), nullptr, &DelKey),
    Bind(Ext(kAlt1), &IsCwOperating, &Run<SendOneAs>, help::kAlt1),
    Bind(Ext(kAlt9), &IsCwOperating, &Run<SendNineAs>, help::kAlt9),
    Bind(Ext(kAlt0), &IsCwOperating, &Run<SendZeroAs>, help::kAlt0),
    Bind(Ext(kF11), &IsCwZota, &Run<ToggleCqMode>, help::kF11),
    Bind(Ext(kF12), nullptr, &Run<LogOrSwitchField>, help::kF12),
    Bind(Ext(kCtrlIns), &IsCwOperating, &Run<ToggleEnterStyle>, help::kCtrlIns),
    Bind(Ext(kAltPgUp), nullptr, &Run<SentNumberUp>, help::kAltPgUp),
    Bind(Ext(kAltPgDn), nullptr, &Run<SentNumberDown>, help::kAltPgDn),
    Bind(Ext(kAltIns), nullptr, &Run<SentNumberEdit>, help::kAltIns),
    // Talk between the station's operators, with the shared log on only.
    Bind(Ext(kAltG), &TalkOn, &Run<EditTalk>, station_help::kTalk),
    Bind(Ext(kAltR), &TalkOn, &Run<ShowTalkHistory>, station_help::kTalkHistory),

    // News. Only in OPERATING: WRITELOG's entry line does not follow the radio.
    Bind(NewsKey(News::kRadio), &IsOperating, &Run<FollowTheRadio>),
    Bind(NewsKey(News::kStation), nullptr, &Run<ServeTheStation>),
};

// While a message goes out. Every row has kWhileSending; the sender itself
// ends auto-CQ on any plain key.
constexpr uint8_t kS = kWhileSending;
constexpr std::array kSending = {
    Bind(kCtrlC, nullptr, &NeededMultKey, help::kCtrlC, kS),
    Bind(kBackspace, nullptr, &BackspaceKey, {}, kS),
    Bind(kTab, nullptr, &SwitchFieldKey, {}, kS),
    Bind(' ', nullptr, &SwitchFieldKey, {}, kS),
    Bind(kEnter, nullptr, &EnterKey, {}, kS),
    Bind(kCtrlS, nullptr, &SidetoneKey, help::kCtrlS, kS),
    Bind(kEsc, nullptr, &EscKey, help::kEsc, kS),
    Bind('"', nullptr, &QuoteKey, {}, kS),
    Bind(',', nullptr, &TildeKey, {}, kS),
    Bind('+', nullptr, &PlusKey, help::kPlus, kS),
    Bind('=', nullptr, &PlusKey, help::kPlus, kS),
    Bind('-', nullptr, &MinusKey, help::kMinus, kS),
    Bind('_', nullptr, &MinusKey, help::kMinus, kS),
    Bind('\\', nullptr, &BackslashKey, help::kBackslash, kS),
    Bind('|', nullptr, &BackslashKey, {}, kS),
    BindRun('/', '9', nullptr, &CharacterKey, {}, kS),
    Bind('?', nullptr, &CharacterKey, {}, kS),
    BindRun('A', 'Z', nullptr, &CharacterKey, {}, kS),

    Bind(Ext(kAltW), nullptr, &ClearQsoKey, help::kAltW, kS),
    BindRun(Ext(kF1), Ext(kF10), nullptr, &FunctionKey, help::kF1F10, kS),
    Bind(Ext(kIns), nullptr, &InsKey, help::kIns, kS),
    Bind(Ext(kHome), nullptr, &CursorKey, {}, kS),
    Bind(Ext(kLeft), nullptr, &CursorKey, {}, kS),
    Bind(Ext(kRight), nullptr, &CursorKey, {}, kS),
    Bind(Ext(kEnd), nullptr, &CursorKey, {}, kS),
    Bind(Ext(kUp), &IsCw, &SpeedKey, help::kUpDown, kS),
    Bind(Ext(kAltF10), &IsCw, &SpeedKey, help::kAltF9F10, kS),
    Bind(Ext(kDown), &IsCw, &SpeedKey, help::kUpDown, kS),
    Bind(Ext(kAltF9), &IsCw, &SpeedKey, help::kAltF9F10, kS),
    Bind(Ext(kDel), nullptr, &DelKey, {}, kS),
};

// Between two calls of auto-CQ: of the extended keys only the speed keys act
// (a function key is dropped; while the call goes out it is queued instead, and
// ends the calling), and the loop puts the cursor back after each.
constexpr std::array kAutoCqPause = {
    Bind(Ext(kUp), nullptr, &SpeedKey),
    Bind(Ext(kDown), nullptr, &SpeedKey),
    Bind(kEsc, nullptr, &Run<EndPause>),
    Bind('*', nullptr, &Run<NoteHalfBaud>),
    Bind(kBackspace, nullptr, &EndPauseAndServe),
    Bind(kTab, nullptr, &EndPauseAndServe),
    Bind(kEnter, nullptr, &EndPauseAndServe),
    BindRun(' ', ')', nullptr, &EndPauseAndServe),
    BindRun('+', 'Z', nullptr, &EndPauseAndServe),
};

// The keyboard sender: what is typed goes out as Morse, at once.
constexpr std::array kKeyboardSender = {
    Bind(kEnter, nullptr, &Run<SendDeOwnCall>),
    Bind(kCtrlS, nullptr, &SidetoneKey),
    Bind(kEsc, nullptr, &Run<EndKeyboardSender>),
    Bind(' ', nullptr, &Run<WordGap>),
    Bind('+', nullptr, &Run<SendTuAndLog>),
    Bind('=', nullptr, &Run<SendTuAndLog>),
    Bind('-', nullptr, &SendStoredKey),
    Bind('_', nullptr, &SendStoredKey),
    Bind('\\', nullptr, &SendStoredKey),
    Bind('|', nullptr, &SendStoredKey),
    // Every other character from '"' up is sent; the keyer skips what has no Morse.
    BindRun('"', '*', nullptr, &SendTyped),
    Bind(',', nullptr, &SendTyped),
    BindRun('.', '<', nullptr, &SendTyped),
    BindRun('>', '[', nullptr, &SendTyped),
    BindRun(']', '^', nullptr, &SendTyped),
    BindRun('`', '{', nullptr, &SendTyped),
    BindRun('}', 255, nullptr, &SendTyped),

    Bind(Ext(kAltH), nullptr, &Run<KeyboardSenderHelp>),
    Bind(Ext(kAltK), nullptr, &Run<EndKeyboardSender>, help::kAltK),
    Bind(Ext(kAltQ), nullptr, &Run<ConfirmQuit>, help::kAltX),
    Bind(Ext(kAltX), nullptr, &Run<ConfirmQuit>, help::kAltX),
    BindRun(Ext(kF1), Ext(kF9), nullptr, &SendStoredKey),
    Bind(Ext(kUp), nullptr, &SpeedKey, help::kUpDown),
    Bind(Ext(kAltF10), nullptr, &SpeedKey, help::kAltF9F10),
    Bind(Ext(kDown), nullptr, &SpeedKey, help::kUpDown),
    Bind(Ext(kAltF9), nullptr, &SpeedKey, help::kAltF9F10),
    Bind(Ext(kPgUp), nullptr, &Run<KeyboardSenderHelpUp>),
    Bind(Ext(kPgDn), nullptr, &Run<KeyboardSenderHelpDown>),
};

}  // namespace

KeyTable EntryLineKeys() { return kEntryLine; }
KeyTable SendingKeys() { return kSending; }
KeyTable AutoCqPauseKeys() { return kAutoCqPause; }
KeyTable KeyboardSenderKeys() { return kKeyboardSender; }

std::vector<ModeKeyRows> AllModeKeyTables() {
  std::vector<ModeKeyRows> all = {RowsOf("entry line", EntryLineKeys()), RowsOf("sending", SendingKeys()),
                                  RowsOf("auto-CQ pause", AutoCqPauseKeys()),
                                  RowsOf("keyboard sender", KeyboardSenderKeys()), MessageEditorKeyTable(),
                                  LogEditorKeyTable(), TalkEditorKeyTable(), TalkHistoryKeyTable()};
  for (std::vector<ModeKeyRows> more : {DateTimeKeyTables(), DialogKeyTables(), SetupKeyTables(), LogHeadKeyTables()}) {
    for (ModeKeyRows& t : more) all.push_back(std::move(t));
  }
  return all;
}

void SendTypingAhead(Program& p, std::string_view text, int slot) { SendMessage(p, text, SendingKeys(), slot); }

}  // namespace kolvarn
