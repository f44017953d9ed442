/*
 * Handles an Enter press on the entry line, the repeating auto-CQ and the keyboard sender. Enter
 * picks its message from how the entry is filled and from EnterCount, which tells whether an
 * earlier press already sent something; it requests logging by setting LoopState to kLog, which
 * the main loop acts on. The other two loops serve their own key tables and keep the clock updated
 * until a flag ends them.
 */
#include "core/sending_loops.h"

#include <algorithm>
#include <string>

#include "actions/clock_tick.h"
#include "actions/keyer_actions.h"
#include "actions/right_panel.h"
#include "actions/typed_call.h"
#include "core/key_tables.h"
#include "core/logging.h"
#include "core/quit.h"
#include "display/call_checks.h"
#include "display/clock_line.h"
#include "display/entry_fields.h"
#include "display/keyer_labels.h"
#include "keyer/cw_keyer.h"
#include "keyer/sender.h"
#include "keyer/transmitter.h"
#include "platform/keys.h"
#include "platform/text.h"
#include "screen/screen_kit.h"

namespace kolvarn {

namespace {

// The predicted oblast replaces the exchange only while auto-fill is on. The cursor goes behind
// the text: two characters put it at 3.
void MoveToRcvd(Program& p) {
  EntryLine& e = p.entry;
  AnalyseAndShowNeededMults(p.screen, p.contest, p.ref, e.Call, p.op.NeededMultOn);
  if (e.RcvdAutoFill) e.Rcvd = p.contest.Analysis.PredictedOblast;
  e.ActiveField = 2;
  TextScreen& s = p.screen;
  SetWindow(s, area::kRcvdWindow);
  NormalColours(s);
  s.ClrScr();
  s.Write(e.Rcvd);
  e.Cursor = static_cast<uint8_t>(e.Rcvd.size() + 1);
}

// The Enter style's message, when it sends in this mode at all.
void Send(Program& p, int slot) {
  if (EnterStyleSends(p)) SendTypingAhead(p, p.messages.Slot[slot], slot);
}

// The exchange again when it went out before (the QSO logs after it), or the first time.
void SendBeforeLoggingIf(Program& p, bool logs, int logging_slot, int slot) {
  if (logs) {
    SendMessageBeforeLogging(p, p.messages.Slot[logging_slot], SendingKeys(), logging_slot);
  } else {
    Send(p, slot);
  }
}

}  // namespace

void HandleEnterKey(Program& p) {
  EntryLine& e = p.entry;
  const bool zota = p.keyer.EnterStyle == kZota;
  // Where the style sends nothing in this mode, a complete entry need not wait for a second Enter,
  // so the cases with both fields filled test this instead of zota.
  const bool cw_zota = zota && EnterStyleSends(p);
  // Taken once, before anything is sent. Keys served during a message can change the entry, so the
  // logging cases ask again afterwards.
  const int code = EntryFillCode(p);
  switch (code) {
    case kFillNone:
      if (zota) {
        Send(p, msg::kF4);
        e.EnterCount = 0;
      }
      break;
    case kFillCall:
      if (zota) {
        Send(p, msg::kF4);
        ++e.EnterCount;
      }
      if (e.Call.size() >= 3) MoveToRcvd(p);
      break;
    case kFillRcvd:
      if (zota) {
        Send(p, msg::kF4);
        ++e.EnterCount;
      }
      e.ActiveField = 1;
      e.Cursor = 1;
      break;
    case kFillBoth:
      if (!CallLooksValid(p)) break;
      if (cw_zota) {
        SendBeforeLoggingIf(p, e.EnterCount > 0, msg::kF2, msg::kF4);
        ++e.EnterCount;
      } else {
        e.EnterCount = 2;
      }
      if (e.ActiveField == 1) {
        AnalyseAndShowNeededMults(p.screen, p.contest, p.ref, e.Call, p.op.NeededMultOn);
      }
      // With only the call typed, the first Enter sends F4 and makes the count 1; once the
      // exchange is in, the second sends F2, makes it 2 and logs. With both fields filled from the
      // start, the first Enter sends F4 and the second logs.
      if (EntryFillCode(p) == kFillBoth && e.EnterCount > 1) p.op.LoopState = kLog;
      break;
    case kFillCq:
      if (zota) {
        Send(p, msg::kF1);
        e.EnterCount = 0;
      }
      break;
    case kFillCqCall:
      if (zota) {
        if (e.IsDupe) {
          // The count is not raised here, so a dupe is not taken as having been sent its exchange.
          Send(p, msg::kF8);
        } else {
          Send(p, msg::kIns);
          ++e.EnterCount;
        }
      }
      if (e.Call.size() >= 3) MoveToRcvd(p);
      break;
    case kFillCqRcvd:
      if (zota) {
        Send(p, msg::kIns);
        ++e.EnterCount;
      }
      e.ActiveField = 1;
      e.Cursor = static_cast<uint8_t>(e.Call.size() + 1);
      break;
    case kFillCqBoth:
      if (!CallLooksValid(p)) break;
      if (cw_zota) {
        SendBeforeLoggingIf(p, e.EnterCount > 0, msg::kPlus, msg::kIns);
        ++e.EnterCount;
      } else {
        e.EnterCount = 2;
      }
      if (EntryFillCode(p) == kFillCqBoth && e.EnterCount > 1) p.op.LoopState = kLog;
      break;
    default:
      break;
  }
  // An empty prediction leaves auto-fill on, so a later move to the exchange field can still fill
  // it.
  if (!e.Rcvd.empty()) e.RcvdAutoFill = false;
}

void RunAutoCq(Program& p) {
  KeyerState& k = p.keyer;
  Keyboard& kb = p.platform.keyboard;
  Timer& timer = p.platform.timer;
  k.AutoCqRunning = true;
  ShowAutoLabel(p, true);
  if (k.EnterStyle == kZota) SetCqMode(p, true);
  do {
    SendTypingAhead(p, p.messages.Slot[msg::kF10], msg::kF10);
    uint64_t deadline = timer.NowUs();
    // One hundred steps of AutoCqPause milliseconds: a value of 25 gives 2.5 seconds. Each
    // deadline builds on the previous one, so short delays from serving keys do not add up.
    for (int i = 0; i < 100 && !k.StopSending; ++i) {
      deadline += uint64_t{k.AutoCqPause} * 1000;
      // A key ends the pause the moment it comes; the steps keep their grid.
      for (Key in; !k.StopSending && (in = NextInputFor(kb, AutoCqPauseKeys(), deadline)) != kNoInput;) {
        UpdateClock(p);
        const Key typed = UpperKey(in);
        DispatchKeyIn(AutoCqPauseKeys(), p, typed);
        if (IsExtended(typed)) RestoreEntryCursor(p);
      }
      UpdateClock(p);
    }
  } while (!k.StopSending);
  k.AutoCqRunning = false;
  ShowAutoLabel(p, false);
  RestoreEntryCursor(p);
}

void RunKeyboardSender(Program& p) {
  Keyboard& kb = p.platform.keyboard;
  KeyUp(p);  // PTT on for as long as the sender runs
  SetSenderMode(p, true);
  p.sender.KeyboardSenderOn = true;
  while (p.sender.KeyboardSenderOn) {
    UpdateClock(p);
    // Typed-ahead text keeps the sign lit, and its text shown, from one
    // character to the next.
    if (!kb.KeyPressed()) {
      SetSendingSign(p, false);
      ClearKeyed(p);
    }
    // Waits no longer than the next clock change, so the clock keeps running while nothing is
    // typed.
    const Key in = NextInputFor(kb, KeyboardSenderKeys(), NextClockChangeUs(p));
    if (in == kNoInput) continue;
    UpdateClock(p);
    DispatchKeyIn(KeyboardSenderKeys(), p, UpperKey(in));
  }
  PttOff(p);
  ClearKeyed(p);
  p.sender.SignLit = false;
  SetSenderMode(p, false);
}

}  // namespace kolvarn
