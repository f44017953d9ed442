#include "actions/station_status_out.h"

#include <array>
#include <cstdlib>
#include <map>

#include "actions/talk.h"
#include "station/station_status.h"

namespace kolvarn {
namespace {

int MonthOf(std::string_view name) {
  static constexpr std::array<std::string_view, 12> kMonths = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                               "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  for (size_t i = 0; i < kMonths.size(); ++i) {
    if (kMonths[i] == name) return static_cast<int>(i) + 1;
  }
  return 0;
}

int NumberOf(std::string_view digits) {
  int n = 0;
  if (digits.empty()) return -1;
  for (const char c : digits) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

// The QSO's time as seconds since 1970; -1 when its date or time cannot be read.
int64_t QsoUtcSeconds(const Qso& q) {
  const std::string_view date = q.Date;  // "MAR.17.2001"
  const std::string_view time = q.Time;  // "HH:MM"
  if (date.size() < 6 || time.size() != 5 || time[2] != ':') return -1;
  DateTime t;
  t.month = MonthOf(date.substr(0, 3));
  t.day = NumberOf(date.substr(4, 2));
  t.year = NumberOf(q.Year);
  t.hour = NumberOf(time.substr(0, 2));
  t.minute = NumberOf(time.substr(3, 2));
  if (t.month == 0 || t.day < 1 || t.year < 0 || t.hour < 0 || t.minute < 0) return -1;
  return UtcSecondsOf(t);
}

std::string OurName(Program& p) { return p.platform.station->Name(); }

// Our status without its rate and clock: what a change is looked for in.
PcStatus StatusNow(Program& p) {
  PcStatus s;
  s.Station = OurName(p);
  const Platform::Identity& me = p.platform.identity;
  s.Operator = me.operator_call.empty() ? p.setup.OwnCall : me.operator_call;
  s.Band = p.setup.Band;
  s.Mode = p.setup.Mode;
  const RigReading radio = p.platform.rig.Latest();
  s.FrequencyHz = radio.state == RigReading::State::kOk ? radio.frequency_hz : 0;
  s.Running = p.keyer.CqMode;
  return s;
}

}  // namespace

QsoCounts CountRecentQsos(const std::vector<Qso>& log, std::string_view station, int64_t now_utc) {
  QsoCounts n;
  // The log is in time order: the walk back stops at the first QSO an hour old.
  for (auto q = log.rbegin(); q != log.rend(); ++q) {
    const int64_t at = QsoUtcSeconds(*q);
    if (at < 0) continue;
    // A QSO's time has whole minutes: one logged within the minute an hour ago still counts.
    const int64_t age = now_utc - at;
    if (age >= 3600 + 60) break;
    const bool ours = q->Origin.Station.empty() || q->Origin.Station == station;
    if (!ours || age < 0) continue;
    if (age < 3600 + 60) ++n.Last60;
    if (age < 600 + 60) ++n.Last10;
  }
  return n;
}

void AnnounceStatus(Program& p) {
  StationLink* link = p.platform.station;
  if (link == nullptr) return;
  StationRosterState& r = p.roster;
  const uint64_t at = p.platform.timer.NowUs();
  const uint64_t since = at - r.AnnouncedUs;
  if (r.Announced && since < kStatusGapUs) return;
  PcStatus now = StatusNow(p);
  if (r.Announced && now == r.LastAnnounced && since < kStatusRepeatUs) return;
  r.Announced = true;
  r.AnnouncedUs = at;
  r.LastAnnounced = now;
  now.UtcSeconds = UtcSecondsOf(p.platform.clock.NowUtc());
  const QsoCounts counts = CountRecentQsos(p.contest.QsoSummaryList, now.Station, now.UtcSeconds);
  now.Qsos10 = counts.Last10;
  now.Qsos60 = counts.Last60;
  r.OwnQsos10 = counts.Last10;
  r.OwnQsos60 = counts.Last60;
  link->Announce(std::string(kStatusTopic), EncodeStatus(now));
}

PcStatus OurStatus(Program& p) {
  PcStatus s = StatusNow(p);
  s.Qsos10 = p.roster.OwnQsos10;
  s.Qsos60 = p.roster.OwnQsos60;
  return s;
}

bool TakeStationStatus(Program& p, size_t most) {
  StationLink* link = p.platform.station;
  if (link == nullptr) return false;
  bool changed = false;
  const std::vector<StationAnnouncement> heard = link->TakeAnnouncements(most);
  if (heard.empty()) return false;
  const uint64_t at = p.platform.timer.NowUs();
  const int64_t our_utc = UtcSecondsOf(p.platform.clock.NowUtc());
  const std::string us = OurName(p);
  std::map<std::string, int64_t> offsets_before;
  for (const RosterEntry& pc : p.roster.Pcs) offsets_before[pc.Status.Station] = pc.ClockOffsetS;
  std::map<std::string, int> statuses;  // of each PC in this take
  for (const StationAnnouncement& a : heard) {
    if (a.topic == kTalkTopic) HearTalk(p, a);
    if (a.topic != kStatusTopic) continue;
    std::optional<PcStatus> status = DecodeStatus(a.text);
    // A status must come from the PC it names.
    if (!status || status->Station != a.station) continue;
    NoteStatus(p.roster.Pcs, *status, at, our_utc, us);
    ++statuses[status->Station];
    changed = true;
  }
  // Several statuses of one PC in a take waited in the queue (we were busy
  // elsewhere): the newest may be seconds old, which would look like a clock
  // behind ours. Its clock is judged again from a status taken on its own.
  for (RosterEntry& pc : p.roster.Pcs) {
    const auto n = statuses.find(pc.Status.Station);
    if (n == statuses.end() || n->second < 2) continue;
    const auto before = offsets_before.find(pc.Status.Station);
    pc.ClockOffsetS = before == offsets_before.end() ? 0 : before->second;
  }
  return changed;
}

std::string RunnerAfterSwitch(Program& p) {
  StationRosterState& r = p.roster;
  if (p.platform.station == nullptr) return {};
  if (r.CheckedBand == p.setup.Band && r.CheckedMode == p.setup.Mode) return {};
  const bool first = r.CheckedBand == 0;
  r.CheckedBand = p.setup.Band;
  r.CheckedMode = p.setup.Mode;
  // The band at start-up was not switched to.
  if (first) return {};
  return RunningOn(r.Pcs, p.setup.Band, p.setup.Mode, p.platform.timer.NowUs());
}

}  // namespace kolvarn
