#include "keyer/sender.h"

#include "actions/keyer_actions.h"
#include "actions/typed_call.h"
#include "display/call_checks.h"
#include "display/keyed_text.h"
#include "screen/layout.h"
#include "display/entry_fields.h"
#include "display/keyer_labels.h"
#include "keyer/transmitter.h"
#include "platform/keys.h"
#include "platform/text.h"
#include "screen/screen_kit.h"
#include "station/serial_numbers.h"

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

// A message that gives the QSO in progress its number ("#") reserves it
// first, so that what goes out is what is logged. With no number left (the
// block ran out while no server answered) the message is not sent at all: the
// entry line shows the dashes and a beep says why nothing went out.
bool ReserveNumberToSend(Program& p, std::string_view text) {
  const bool working = !p.entry.Call.empty() || !p.entry.Rcvd.empty();
  if (!SerialsShared(p) || !working || text.find('#') == std::string_view::npos) return true;
  const bool reserved = ReserveSerial(p);
  DrawSentNumber(p);
  if (!reserved) Beep(p.platform, 770, 50);
  return reserved;
}

// One key typed while a message goes out, as its table takes it then.
void ServeKey(Program& p, KeyTable keys, Key k) {
  DispatchKeyIn(keys, p, k);
  if (!IsExtended(k) && !IsNews(k) && p.keyer.AutoCqRunning) p.keyer.StopSending = true;
}

}  // namespace

void SendMessage(Program& p, std::string_view text, KeyTable type_ahead, int slot) {
  text = text.substr(0, kSentTextMax);
  const Transmitter* tx = TransmitterFor(p);
  if (tx == nullptr || p.setup.LoggingMode != kOperating || text.empty()) return;
  SenderState& st = p.sender;
  if (st.Active) return;
  struct ActiveGuard {
    SenderState& st;
    ~ActiveGuard() {
      st.Active = false;
      st.TypeAheadKeys = {};
    }
  } guard{st};
  st.Active = true;
  st.TypeAhead = !type_ahead.empty();
  st.TypeAheadKeys = type_ahead;
  // Nothing typed is served before the first sound, so the expansion holds
  // the entry line as it was when the message was asked for.
  if (!ReserveNumberToSend(p, text)) return;
  const ExpandedMessage message = ExpandMessage(p, text, slot);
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
  // BRIK style (or SSB without sending Enter) turns into no message at all.
  const uint8_t queued = p.keyer.PendingCommand;
  const bool enter_sends = p.keyer.EnterStyle != kBrik && EnterStyleSends(p);
  tx->Close(p, queued != 0 && !(queued == msg::kQueuedEnter && !enter_sends));
  ClearKeyed(p);
  SetSendingSign(p, false);
}

void SendMessageBeforeLogging(Program& p, std::string_view text, KeyTable type_ahead, int slot) {
  SenderState& st = p.sender;
  // Nothing to log without a call: keys typed meanwhile edit this line as usual.
  if (p.entry.Call.empty() || st.Active) {
    SendMessage(p, text, type_ahead, slot);
    return;
  }
  struct HoldGuard {
    SenderState& st;
    ~HoldGuard() { st.HoldEntryKeys = false; }
  } guard{st};
  st.HoldEntryKeys = true;
  SendMessage(p, text, type_ahead, slot);
}

void ServeHeldEntryKeys(Program& p, KeyTable keys) {
  if (p.sender.HeldEntryKeys.empty()) return;
  const std::vector<Key> held = std::move(p.sender.HeldEntryKeys);
  p.sender.HeldEntryKeys.clear();
  for (const Key k : held) ServeKey(p, keys, k);
  if (p.entry.CallChanged) {
    RefreshCallChecks(p);
    p.entry.CallChanged = false;
  }
}

void ShowKeyed(Program& p, char c) {
  std::string& text = p.sender.KeyedText;
  // Only the tail is drawn; the rest need not be kept.
  if (text.size() >= 2 * area::kKeyedTextWidth) text.erase(0, area::kKeyedTextWidth);
  text += c;
  if (!p.sender.TraceFile.empty()) AppendTrace(p.sender.TraceFile, std::string_view(&c, 1));
  DrawKeyedText(p);
}

void ClearKeyed(Program& p) {
  if (p.sender.KeyedText.empty()) return;
  if (!p.sender.TraceFile.empty()) AppendTrace(p.sender.TraceFile, "\n");
  p.sender.KeyedText.clear();
  DrawKeyedText(p);
}

void StopSendingNow(Program& p) {
  p.keyer.StopSending = true;
  // Stopping means everything: a message queued behind this one (a TU and
  // log among them) is dropped too.
  p.keyer.PendingCommand = 0;
  if (const Transmitter* tx = TransmitterFor(p)) tx->Silence(p);
}

void HandleKeyWhileSending(Program& p) {
  ServeInputWhileSending(p, NextInputFor(p.platform.keyboard, p.sender.TypeAheadKeys));
}

void ServeInputWhileSending(Program& p, Key in) {
  const Key k = UpperKey(in);
  SenderState& st = p.sender;
  if (st.HoldEntryKeys && EditsEntryLine(k)) {
    if (st.HeldEntryKeys.size() < kHeldKeysMax) st.HeldEntryKeys.push_back(k);
    return;
  }
  ServeKey(p, st.TypeAheadKeys, k);
}

}  // namespace kolvarn
