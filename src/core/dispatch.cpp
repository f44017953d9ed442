#include "core/dispatch.h"

#include <array>
#include <initializer_list>

#include "actions/band_mode.h"
#include "actions/broadcasts.h"
#include "actions/clock_tick.h"
#include "actions/entry_actions.h"
#include "actions/keyer_actions.h"
#include "actions/station_news.h"
#include "core/date_time_entry.h"
#include "core/entry_line.h"
#include "core/key_tables.h"
#include "core/logging.h"
#include "core/quit.h"
#include "core/sending_loops.h"
#include "display/call_checks.h"
#include "display/clock_line.h"
#include "display/entry_fields.h"
#include "display/help_panel.h"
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
#include "station/serial_numbers.h"

namespace kolvarn {
namespace {

// A shared sent number, redrawn when what it stands for changed: a block
// arrived, the band changed sequence, the reservation was voided.
void ShowSerialAsItStands(Program& p) {
  const std::string before = p.setup.SentNumber;
  ShowSharedSerial(p);
  if (p.setup.SentNumber != before) DrawSentNumber(p);
}

// After a key: on SSB the number is given to the other station once the
// cursor is in the exchange field, so it is reserved then; an entry line
// emptied before the QSO was logged voids its number.
void SettleSharedSerial(Program& p) {
  if (!SerialsShared(p)) return;
  const bool working = !p.entry.Call.empty() || !p.entry.Rcvd.empty();
  if (!working) {
    VoidSerial(p);
  } else if (p.setup.Mode == kSsb && p.entry.ActiveField == 2) {
    ReserveSerial(p);
  }
  ShowSerialAsItStands(p);
}

// The entry line's wait: asleep until a key comes, waking when the clock
// line's second changes and for the news the entry line's table takes (the
// radio's new reading is followed). The key, or kNoInput when news (the radio
// changed band or mode) ended the loop turn as a band key or Alt+M does.
Key WaitForEntryKey(Program& p) {
  for (;;) {
    UpdateClock(p);
    // The radio's reading is looked at on every wake, news or not: a reading
    // that came while another mode had the keyboard is followed here.
    if (FollowRig(p)) return kNoInput;
    if (ServeSerials(p)) ShowSerialAsItStands(p);
    BroadcastRadio(p);
    TellBandOccupancy(p);
    const Key in = NextInputFor(p.platform.keyboard, EntryLineKeys(), NextClockChangeUs(p));
    if (in == kNoInput) continue;
    UpdateClock(p);
    if (!IsNews(in)) return in;
    DispatchKeyIn(EntryLineKeys(), p, in);
    if (p.op.LoopState != kEditing) return kNoInput;
  }
}

// Serves the sending commands typed while the last message went out.
void ServeQueuedCommands(Program& p) {
  do {
    UpdateClock(p);
    const uint8_t c = p.keyer.PendingCommand;
    p.keyer.PendingCommand = 0;
    if ((c >= msg::kF1 && c <= msg::kF10) || (c >= msg::kMinus && c <= msg::kIns)) {
      SendTypingAhead(p, " " + p.messages.Slot[c], c);
    } else if (c == msg::kPlus) {
      SendMessageBeforeLogging(p, " " + p.messages.Slot[msg::kPlus], SendingKeys(), msg::kPlus);
      QueuedPlusRule(p);
    } else if (c == msg::kQueuedEnter) {
      HandleEnterKey(p);
    }
  } while (p.keyer.PendingCommand != 0);
}

}  // namespace

void SwitchMode(Program& p) {
  SetModeByKey(p, p.setup.Mode == kCw ? kSsb : kCw);
}

void DispatchKey(Program& p) {
  Key k = kNoInput;
  if (p.setup.LoggingMode == kOperating) {
    p.entry.CallChanged = false;
    ServeHeldEntryKeys(p, SendingKeys());
    if (HasTransmitter(p)) ServeQueuedCommands(p);
    if (p.op.LoopState > kEditing) return;
    k = WaitForEntryKey(p);
    if (k == kNoInput) return;
    HideNotLogged(p);
    p.keyer.AutoCqRunning = false;
    p.keyer.StopSending = false;
  } else {
    RestoreEntryCursor(p);
    k = NextInputFor(p.platform.keyboard, EntryLineKeys());
    for (; IsNews(k); k = NextInputFor(p.platform.keyboard, EntryLineKeys())) DispatchKeyIn(EntryLineKeys(), p, k);
  }
  ReleaseHeldNotice(p);
  DispatchKeyIn(EntryLineKeys(), p, UpperKey(k));
  SettleSharedSerial(p);
}

}  // namespace kolvarn
