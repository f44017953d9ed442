#include "keyer/sender.h"

#include "actions/keyer_actions.h"
#include "display/call_checks.h"
#include "display/entry_fields.h"
#include "display/keyer_labels.h"
#include "keyer/transmitter.h"
#include "platform/keys.h"
#include "platform/text.h"
#include "screen/screen_kit.h"

namespace kolvarn {

namespace {

// As many keys as the keyboard holds typed ahead.
constexpr size_t kHeldKeysMax = 128;

// The keys that edit the call or the received field while a message goes out.
bool EditsEntryLine(Key k) {
  switch (k) {
    case Ext(key::kAltW): case Ext(key::kHome): case Ext(key::kLeft): case Ext(key::kRight):
    case Ext(key::kEnd): case Ext(key::kDel):
      return true;
    default:
      break;
  }
  return k == key::kBackspace || k == key::kTab || k == ' ' || (k >= '/' && k <= '9') ||
         k == '?' || (k >= 'A' && k <= 'Z');
}

// One key typed while a message goes out, as the entry line takes it then.
void ServeKey(Program& p, Key k) {
  if (!IsExtended(k)) {
    const uint8_t c = CharOf(k);
    p.LastKey = c;
    if (KeyHandler handler = p.KeyHandlerTable[c]) handler(p);
    // Esc stops whatever the table makes of it; the tone goes off in Poll.
    if (c == key::kEsc || p.keyer.AutoCqRunning) p.keyer.StopSending = true;
    return;
  }
  EntryLine& e = p.entry;
  bool ends_auto_cq = false;
  switch (k) {
    case Ext(key::kAltW):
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
    case Ext(key::kF1): case Ext(key::kF2): case Ext(key::kF3): case Ext(key::kF4): case Ext(key::kF5):
    case Ext(key::kF6): case Ext(key::kF7): case Ext(key::kF8): case Ext(key::kF9): case Ext(key::kF10):
      p.keyer.PendingCommand = static_cast<uint8_t>(k - Ext(key::kF1) + msg::kF1);
      ends_auto_cq = true;
      break;
    case Ext(key::kIns):
      p.keyer.PendingCommand = msg::kIns;
      ends_auto_cq = true;
      break;
    case Ext(key::kHome):
    case Ext(key::kLeft):
    case Ext(key::kRight):
    case Ext(key::kEnd):
      EditEntryField(e, k);
      RestoreEntryCursor(p);
      break;
    case Ext(key::kUp):
    case Ext(key::kAltF10):
      ChangeSpeed(p, kFaster);
      p.sender.Step = p.setup.SpeedIndex;
      RestoreEntryCursor(p);
      break;
    case Ext(key::kDown):
    case Ext(key::kAltF9):
      ChangeSpeed(p, kSlower);
      p.sender.Step = p.setup.SpeedIndex;
      RestoreEntryCursor(p);
      break;
    case Ext(key::kDel):
      EditEntryField(e, k);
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


}  // namespace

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

void SendMessageBeforeLogging(Program& p, std::string_view text) {
  SenderState& st = p.sender;
  // Nothing to log without a call: keys typed meanwhile edit this line as usual.
  if (p.entry.Call.empty() || st.Active) {
    SendMessage(p, text, true);
    return;
  }
  struct HoldGuard {
    SenderState& st;
    ~HoldGuard() { st.HoldEntryKeys = false; }
  } guard{st};
  st.HoldEntryKeys = true;
  SendMessage(p, text, true);
}

void ServeHeldEntryKeys(Program& p) {
  if (p.sender.HeldEntryKeys.empty()) return;
  const std::vector<Key> keys = std::move(p.sender.HeldEntryKeys);
  p.sender.HeldEntryKeys.clear();
  for (const Key k : keys) ServeKey(p, k);
  if (p.entry.CallChanged) {
    RefreshCallChecks(p);
    p.entry.CallChanged = false;
  }
}

void StopSendingNow(Program& p) {
  p.keyer.StopSending = true;
  if (const Transmitter* tx = TransmitterFor(p)) tx->Silence(p);
}

void HandleKeyWhileSending(Program& p) {
  Keyboard& kb = p.platform.keyboard;
  const Key k = UpperKey(kb.NextKey());
  SenderState& st = p.sender;
  if (st.HoldEntryKeys && EditsEntryLine(k)) {
    if (st.HeldEntryKeys.size() < kHeldKeysMax) st.HeldEntryKeys.push_back(k);
    return;
  }
  ServeKey(p, k);
}

}  // namespace kolvarn
