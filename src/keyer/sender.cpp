#include "keyer/sender.h"

#include "actions/keyer_actions.h"
#include "display/entry_fields.h"
#include "display/keyer_labels.h"
#include "keyer/transmitter.h"
#include "platform/keys.h"
#include "platform/text.h"
#include "screen/screen_kit.h"

namespace kolvarn {

void SendMessage(Program& p, std::string_view text, bool allow_type_ahead) {
  text = text.substr(0, kSentTextMax);
  const Transmitter* tx = TransmitterFor(p);
  if (tx == nullptr || p.setup.LoggingMode != kOperating || text.empty()) return;
  SenderState& st = p.sender;
  if (st.Active) return;
  struct ActiveGuard {
    SenderState& st;
    ~ActiveGuard() { st.Active = false; }
  } guard{st};
  st.Active = true;
  st.TypeAhead = allow_type_ahead;
  // Nothing typed is served before the first sound, so the expansion holds
  // the entry line as it was when the message was asked for.
  const ExpandedMessage message = ExpandMessage(p, text);
  SetSendingSign(p, true);
  tx->Open(p);

  if (message.cue == ModeCue::kCq) {
    SetCqMode(p, true);
    RestoreEntryCursor(p);
    if (p.entry.Call.empty()) p.entry.EnterCount = 0;
  } else if (message.cue == ModeCue::kSearchAndPounce) {
    SetCqMode(p, false);
    RestoreEntryCursor(p);
    p.entry.EnterCount = 1;
  }
  p.keyer.PendingCommand = 0;
  p.keyer.StopSending = false;
  tx->Send(p, message);

  // A queued message goes out next on the same PTT, except an Enter that the
  // BRIK style turns into no message at all.
  const uint8_t queued = p.keyer.PendingCommand;
  tx->Close(p, queued != 0 && !(queued == msg::kQueuedEnter && p.keyer.EnterStyle == kBrik));
  SetSendingSign(p, false);
}

void StopSendingNow(Program& p) {
  p.keyer.StopSending = true;
  if (const Transmitter* tx = TransmitterFor(p)) tx->Silence(p);
}

void HandleKeyWhileSending(Program& p) {
  Keyboard& kb = p.platform.keyboard;
  const uint8_t c = ToUpper(kb.ReadKey());
  if (c != 0) {
    p.LastKey = c;
    if (KeyHandler handler = p.KeyHandlerTable[c]) handler(p);
    // Esc stops whatever the table makes of it; the tone goes off in Poll.
    if (c == key::kEsc || p.keyer.AutoCqRunning) p.keyer.StopSending = true;
    return;
  }
  const uint8_t scan = kb.ReadKey();
  EntryLine& e = p.entry;
  bool ends_auto_cq = false;
  switch (scan) {
    case key::kAltW:
      e.Call.clear();
      e.Rcvd.clear();
      ClearWindow(p.screen, area::kRcvdThroughDupe, role::kEntryBackground, role::kEntryText);
      ClearWindow(p.screen, area::kCallText, role::kEntryBackground, role::kEntryText);
      e.ActiveField = 1;
      e.Cursor = 1;
      e.CallChanged = true;
      RestoreEntryCursor(p);
      ends_auto_cq = true;
      break;
    case key::kF1: case key::kF2: case key::kF3: case key::kF4: case key::kF5:
    case key::kF6: case key::kF7: case key::kF8: case key::kF9: case key::kF10:
      p.keyer.PendingCommand = static_cast<uint8_t>(scan - key::kF1 + msg::kF1);
      ends_auto_cq = true;
      break;
    case key::kIns:
      p.keyer.PendingCommand = msg::kIns;
      ends_auto_cq = true;
      break;
    case key::kHome:
    case key::kLeft:
    case key::kRight:
    case key::kEnd:
      EditEntryField(e, scan);
      RestoreEntryCursor(p);
      break;
    case key::kUp:
    case key::kAltF10:
      ChangeSpeed(p, kFaster);
      p.sender.Step = p.setup.SpeedIndex;
      RestoreEntryCursor(p);
      break;
    case key::kDown:
    case key::kAltF9:
      ChangeSpeed(p, kSlower);
      p.sender.Step = p.setup.SpeedIndex;
      RestoreEntryCursor(p);
      break;
    case key::kDel:
      EditEntryField(e, scan);
      if (e.ActiveField == 1) {
        DrawCallField(p);
      } else {
        DrawRcvdField(p);
      }
      if (e.ActiveField == 1) e.CallChanged = true;
      RestoreEntryCursor(p);
      break;
    default:
      break;
  }
  // A command queued during auto-CQ is served once the calling stops.
  if (ends_auto_cq && p.keyer.AutoCqRunning) p.keyer.StopSending = true;
}

}  // namespace kolvarn
