#include "core/logging.h"

#include "actions/broadcasts.h"
#include "actions/typed_call.h"
#include "display/call_checks.h"
#include "display/entry_fields.h"
#include "display/live_dashboard.h"
#include "logfile/qso_log.h"
#include "logfile/log_format.h"
#include "logfile/text_columns.h"
#include "platform/files.h"
#include "platform/text.h"
#include "rig/rig_follow.h"
#include "rules/call_analysis.h"
#include "rules/bands.h"
#include "screen/screen_kit.h"
#include "station/shared_log.h"

namespace kolvarn {

bool CallLooksValid(Program& p) {
  const std::string& call = p.entry.Call;
  if (call.empty()) return false;
  bool digit = false;
  bool letter = false;
  for (char c : call) {
    if (IsDigit(c) || c == '?') digit = true;
    if (IsLetter(c)) letter = true;
  }
  if (digit && letter) return true;
  TextScreen& s = p.screen;
  SetWindow(s, area::kCallQuery);
  s.TextColor(role::kCallQuery);
  s.Write("CALL?");
  NormalColours(s);
  return false;
}

bool EntryCanBeLogged(Program& p) { return !p.entry.Rcvd.empty() && CallLooksValid(p); }

Qso QsoFromEntry(Program& p) {
  const EntryLine& e = p.entry;
  Qso q;
  q.Date = p.clock.DateText + "." + p.clock.YearText;
  q.Year = p.clock.YearText;
  q.Band = p.setup.Band;
  q.BandLabel = std::string(PaddedBandLabel(q.Band));
  q.Mode = p.setup.Mode;
  q.ModeLabel = std::string(ModeLabel(q.Mode));
  q.Time = p.clock.HourText + ":" + p.clock.MinuteText;
  q.Call = Padded(e.Call, 12);
  q.Sent = Padded(p.setup.SentNumber, 4);
  q.Rcvd = Padded(!e.Rcvd.empty() && IsDigit(e.Rcvd[0]) ? ZeroFilledNumber(e.Rcvd) : e.Rcvd, 4);
  q.FrequencyHz = p.setup.LoggingMode == kOperating ? FrequencyForQso(p) : 0;
  return q;
}

void LogQso(Program& p) {
  ContestState& c = p.contest;
  if (p.setup.LoggingMode == kOperating) {
    const int minute = p.clock.ShownMinute < 60 ? p.clock.ShownMinute : p.rate.MinuteSlot - 1;
    uint8_t& slot = c.MinuteQsoCounts[static_cast<size_t>(minute % 10 + 1)];
    if (slot < 255) ++slot;
  }
  Qso qso = QsoFromEntry(p);
  // Scored for the call being logged: F12, Ctrl+Enter and "+" log a complete
  // entry without analysing it, so the last analysis may be of another call
  // (a corrected call, or the previous QSO's).
  AnalyseCall(c, p.ref, std::string_view(qso.Call).substr(0, qso.Call.find(' ')));
  qso.Origin = NextOwnOrigin(p);
  p.entry.IsDupe = AddQso(p, std::move(qso), c.Analysis);
  // Journalled once the log holds it, as the log holds it.
  if (p.shared.Active) JournalQsoLogged(p, c.RecentQsos.back());
  PublishLogToDashboard(p);
  // As the log holds it, scored; after it is on disk.
  BroadcastQsoLogged(p, c.RecentQsos.back());
  ShowWorkedTableFullOnce(p.platform, c);
}

}  // namespace kolvarn
