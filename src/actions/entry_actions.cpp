#include "actions/entry_actions.h"

#include <string>

#include "display/entry_fields.h"
#include "logfile/log_format.h"
#include "screen/line_editor.h"
#include "station/serial_numbers.h"

namespace kolvarn {
namespace {

void ChangeSentSerial(Program& p, int delta) {
  // A shared number is never stepped back or skipped by hand: it goes to the
  // next one held once the reserved one is logged.
  if (SerialsShared(p)) {
    ShowSharedSerial(p);
    return;
  }
  OperatingState& op = p.op;
  if (p.contest.FixedExchange) return;
  if (delta > 0 && op.SentSerial < 9999) ++op.SentSerial;
  if (delta < 0 && op.SentSerial > 1) --op.SentSerial;
  p.setup.SentNumber = ZeroFilledNumber(std::to_string(op.SentSerial)).substr(0, 4);
}

}  // namespace

std::string& ActiveText(EntryLine& e) { return e.ActiveField == 1 ? e.Call : e.Rcvd; }

bool EditEntryField(EntryLine& e, Key k) {
  size_t cursor = e.Cursor;
  const bool handled = EditCursorKey(ActiveLineField(e), ActiveText(e), cursor, k);
  e.Cursor = static_cast<uint8_t>(cursor);
  return handled;
}

void StepSentNumber(Program& p, int delta) {
  ChangeSentSerial(p, delta);
  DrawSentNumber(p);
}

void AdvanceSentSerial(Program& p) {
  if (SerialsShared(p)) SerialLogged(p);
  ChangeSentSerial(p, +1);
  FollowEarlierOwnSerials(p);
}

void ShowSentNumberForNextQso(Program& p) { StepSentNumber(p, p.op.SentSerial == 0 ? +1 : 0); }

}  // namespace kolvarn
