/*
 * Scores the QSOs of a source again in log order, with one ContestState carried from QSO to QSO,
 * and derives the report's figures from the result. A second pass takes the QSOs with a readable
 * time, sorted by minute, for the hours, band runs, busiest stretches, rate and off-times. The
 * hour list has to be filled before HourIndex or Grouped is used, since both rely on its entries.
 * A QSO without a readable time still counts in the score, the progress and the groups, but has no
 * part in the time figures.
 */
#include "report/report_figures.h"

#include <algorithm>
#include <map>
#include <numeric>
#include <optional>
#include <cstdio>

#include "logfile/date_time_text.h"
#include "logfile/export_log.h"
#include "logfile/replay.h"
#include "logfile/score_table.h"
#include "platform/text.h"
#include "rules/call_analysis.h"
#include "rules/scoring.h"

namespace kolvarn {

namespace {

// Above this many hours between the first QSO and the last (a mistyped year),
// only the hours that hold QSOs are listed.
constexpr int64_t kContiguousHoursMax = 24 * 31;
// Longest rate line, in steps: 6000 steps of 10 minutes are 60000 minutes, a little under 42 days.
// A longer span gets no line at all.
constexpr size_t kRatePointsMax = 6000;
constexpr std::string_view kThisPc = "this PC";

// Without a blank, find gives npos and substr keeps the whole text, so a single word and an empty
// field need no case of their own.
std::string FirstWord(std::string_view s) {
  const std::string t(Trimmed(s));
  return t.substr(0, t.find(' '));
}

// Days since 1970-01-01 of a Gregorian date (H. Hinnant's days_from_civil).
int64_t DaysFromCivil(int64_t y, int m, int d) {
  // Years are counted from March, which puts the leap day last, where it shifts no other month.
  // 2001-03-17 gives era 5, yoe 1, doy 16 and doe 381, so 730485 + 381 - 719468 = 11398 days.
  y -= m <= 2 ? 1 : 0;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// A date or time that fails its check makes the whole result kNoTime; there is no half-known
// minute.
int64_t MinuteOf(const Qso& qso) {
  int year = 0;
  int month = 0;
  int day = 0;
  const std::string dated = qso.Date.substr(0, 6) + "." + qso.Year;
  if (!ParseLogDate(dated, year, month, day) || !IsRealDate(year, month, day)) return kNoTime;
  // This check comes before the digits are picked, because positions 0, 1, 3 and 4 are then read
  // without another look. "07:11" adds 7 * 60 + 11 = 431 to the day's minutes.
  if (!IsLogTime(qso.Time)) return kNoTime;
  const int hour = (qso.Time[0] - '0') * 10 + (qso.Time[1] - '0');
  const int minute = (qso.Time[3] - '0') * 10 + (qso.Time[4] - '0');
  return DaysFromCivil(year, month, day) * 1440 + hour * 60 + minute;
}

// Skips everything but digits, so padding does no harm and a blank column gives 0.
int PointsOf(std::string_view text) {
  int points = 0;
  for (const char c : text) {
    if (IsDigit(c)) points = points * 10 + (c - '0');
  }
  return points;
}

// Rounds down for negative values too, where C++ division rounds towards zero: -30 with step 60
// gives -60, not 0. Times before 1970 need this.
int64_t FloorTo(int64_t value, int64_t step) {
  const int64_t q = value / step;
  return (value % step != 0 && value < 0 ? q - 1 : q) * step;
}

// The most QSOs in any stretch of `minutes` minutes; times sorted.
ReportWindow BestWindow(const std::vector<int64_t>& times, int minutes) {
  // Both ends move forward only, so the pass is linear. A stretch starts at the first of several
  // equal times, and the strict comparison keeps the earliest of equally busy ones. With times 0,
  // 4, 9, 10 and 10 minutes, the start at 0 holds three QSOs; the start at 4 also holds three and
  // does not replace it. No times leave Qsos 0 and Start kNoTime.
  ReportWindow best{minutes};
  size_t end = 0;
  for (size_t begin = 0; begin < times.size(); ++begin) {
    if (begin > 0 && times[begin] == times[begin - 1]) continue;
    end = std::max(end, begin);
    while (end < times.size() && times[end] < times[begin] + minutes) ++end;
    const int count = static_cast<int>(end - begin);
    if (count > best.Qsos) {
      best.Qsos = count;
      best.Start = times[begin];
    }
  }
  return best;
}

std::vector<ReportCount> SortedCounts(const std::map<std::string, ReportCount>& counts) {
  std::vector<ReportCount> out;
  out.reserve(counts.size());
  for (const auto& [name, count] : counts) out.push_back(count);
  // The map hands the counts over in name order and the sort is stable, so names with equal counts
  // stay alphabetical.
  std::stable_sort(out.begin(), out.end(),
                   [](const ReportCount& a, const ReportCount& b) { return a.Qsos > b.Qsos; });
  return out;
}

std::optional<int> SerialOf(std::string_view sent) {
  const std::string text(Trimmed(sent));
  // Anything but one to four digits is no serial. The length limit also keeps the value far from
  // overflowing; "0012" gives 12.
  if (text.empty() || text.size() > 4) return std::nullopt;
  int value = 0;
  for (const char c : text) {
    if (!IsDigit(c)) return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value;
}

void FillHours(ReportFigures& f, const std::vector<int64_t>& sorted_times) {
  if (sorted_times.empty()) return;
  const int64_t first = FloorTo(sorted_times.front(), 60);
  const int64_t last = FloorTo(sorted_times.back(), 60);
  // Both branches list the hours rising and without repeats, as the binary search in HourIndex
  // requires. The second one compares with the last entry alone, which is enough because the times
  // are sorted.
  if ((last - first) / 60 <= kContiguousHoursMax) {
    for (int64_t h = first; h <= last; h += 60) f.Hours.push_back(ReportHour{h});
  } else {
    for (const int64_t t : sorted_times) {
      const int64_t h = FloorTo(t, 60);
      if (f.Hours.empty() || f.Hours.back().Start != h) f.Hours.push_back(ReportHour{h});
    }
  }
}

// Valid for the minute of a QSO that FillHours was given. For another minute the search could end
// on a different hour or one past the end.
size_t HourIndex(const ReportFigures& f, int64_t minute) {
  const int64_t h = FloorTo(minute, 60);
  const auto at = std::lower_bound(f.Hours.begin(), f.Hours.end(), h,
                                   [](const ReportHour& hour, int64_t v) { return hour.Start < v; });
  return static_cast<size_t>(at - f.Hours.begin());
}

void FillRate(ReportFigures& f, const std::vector<int64_t>& times) {
  if (times.empty()) return;
  const int64_t first = FloorTo(times.front(), kRateStepMinutes);
  // One step is added so that the line reaches past the final QSO: a last time of 125 gives 120 +
  // 10 = 130.
  const int64_t last = FloorTo(times.back(), kRateStepMinutes) + kRateStepMinutes;
  if ((last - first) / kRateStepMinutes > static_cast<int64_t>(kRatePointsMax)) return;
  size_t begin = 0;
  size_t end = 0;
  // The QSOs from begin up to end are those later than m - 60 and not later than m. At m = 120 a
  // QSO at 60 has dropped out and one at 61 still counts.
  for (int64_t m = first; m <= last; m += kRateStepMinutes) {
    while (end < times.size() && times[end] <= m) ++end;
    while (begin < end && times[begin] <= m - 60) ++begin;
    f.Rate.push_back(ReportRatePoint{m, static_cast<int>(end - begin)});
  }
}

// The map sorts the serials, so their order in the log does not matter. Sent numbers 1, 2, 2, 5
// give the repeat 2 (twice) and the gap 3 to 4. `any` keeps the numbers below the first serial
// from being taken for a gap.
void FillSerials(ReportFigures& f) {
  std::map<int, int> seen;
  for (const ReportQso& q : f.Qsos) {
    if (const std::optional<int> serial = SerialOf(q.Sent)) ++seen[*serial];
  }
  int before = 0;
  bool any = false;
  for (const auto& [serial, times] : seen) {
    if (any && serial > before + 1) f.SerialGaps.push_back(ReportSerialGap{before + 1, serial - 1});
    if (times > 1) f.SerialRepeats.push_back(ReportSerialRepeat{serial, times});
    before = serial;
    any = true;
  }
}

// Groups QSOs by a name; `name_of` gives a QSO's, empty to leave it out.
std::vector<ReportGroup> Grouped(const ReportFigures& f,
                                 const std::function<std::string(const ReportQso&)>& name_of) {
  std::map<std::string, ReportGroup> groups;
  std::map<std::string, std::vector<int64_t>> times;
  for (const ReportQso& q : f.Qsos) {
    const std::string name = name_of(q);
    if (name.empty()) continue;
    ReportGroup& g = groups[name];
    if (g.Name.empty()) {
      g.Name = name;
      // One counter per entry of f.Hours, so the two lists share their indexes.
      g.Hours.assign(f.Hours.size(), 0);
    }
    ++g.Qsos;
    g.Points += q.Points;
    ++g.ByBand[static_cast<size_t>(q.Band)];
    if (q.Minute != kNoTime) {
      ++g.Hours[HourIndex(f, q.Minute)];
      times[name].push_back(q.Minute);
    }
  }
  std::vector<ReportGroup> out;
  for (auto& [name, g] : groups) {
    // For a group without timed QSOs this makes an empty list, and its best hour stays at zero.
    // The sort is needed because the times were gathered in log order.
    std::vector<int64_t>& t = times[name];
    std::sort(t.begin(), t.end());
    g.Best60 = BestWindow(t, 60);
    out.push_back(std::move(g));
  }
  return out;
}

}  // namespace

std::string ReportTimeText(int64_t minute) {
  if (minute == kNoTime) return {};
  // Rounding down keeps in_day within 0 to 1439 before 1970 as well: minute -1 is day -1 at 1439,
  // written 1969-12-31T23:59Z.
  const int64_t days = FloorTo(minute, 1440) / 1440;
  const int64_t in_day = minute - days * 1440;
  // civil_from_days
  const int64_t z = days + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t d = doy - (153 * mp + 2) / 5 + 1;
  // mp counts months from March, so 0 to 9 are March to December, while 10 and 11 are January and
  // February, which belong to the next calendar year.
  const int64_t m = mp < 10 ? mp + 3 : mp - 9;
  const int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
  char text[96];
  (void)std::snprintf(text, sizeof text, "%04lld-%02lld-%02lldT%02lld:%02lldZ", static_cast<long long>(y),
                      static_cast<long long>(m), static_cast<long long>(d),
                      static_cast<long long>(in_day / 60), static_cast<long long>(in_day % 60));
  return text;
}

// OperatorOf stays empty and Page keeps its default here; a caller that knows better sets them
// afterwards.
ReportSource ReportSourceOfExportLog(const ExportLog& log) {
  ReportSource source;
  const ExportHead& head = log.Head;
  source.Station = ReportStation{head.Station, head.Contest, head.Entry, head.Name};
  source.Qsos.reserve(log.Qsos.size());
  for (const ExportQso& q : log.Qsos) source.Qsos.push_back(q.Logged);
  return source;
}

ReportSource ReportSourceOfLog(std::string_view log_content) {
  return ReportSourceOfExportLog(ReadExportLog(log_content));
}

ReportFigures ComputeReportFigures(const ReportSource& source, const ReferenceTables& ref) {
  ReportFigures f;
  f.Station = source.Station;
  ContestState contest;
  std::string sent_number;
  // Comes before the loop, because every QSO is scored against the state that this call prepares.
  AnalyseOwnCall(contest, ref, source.Station.Call, sent_number);

  std::map<std::string, ReportCount> continents;
  std::map<std::string, ReportCount> entities;
  std::array<std::array<int, kBandCount + 1>, kOblastCount + 1> oblasts{};
  f.Qsos.reserve(source.Qsos.size());
  f.Progress.reserve(source.Qsos.size());
  for (const Qso& logged : source.Qsos) {
    // The scoring works on a copy: its result columns are read from `scored`, while date, exchange
    // and origin come from the untouched `logged`.
    Qso scored = logged;
    const std::string call = FirstWord(logged.Call);
    const CallAnalysis analysis = AnalyseReplayedCall(ref, call);
    ReportQso q;
    q.Dupe = ScoreLoggedQso(contest, ref, analysis, scored);
    q.Minute = MinuteOf(logged);
    // Band and mode serve as array indexes further down, so stray values are forced into range: a
    // band of 0 becomes 1, and a mode other than 2 counts as CW.
    q.Band = std::clamp(logged.Band, 1, kBandCount);
    q.Mode = logged.Mode == 2 ? 2 : 1;
    q.Call = call;
    q.Sent = Trimmed(logged.Sent);
    q.Rcvd = Trimmed(logged.Rcvd);
    q.Points = PointsOf(scored.Points);
    q.NewDxcc = Trimmed(scored.Dxcc);
    q.NewOblast = Trimmed(scored.Oblast);
    q.Entity = analysis.EntityIndex;
    q.Continent = analysis.EntityIndex != 0 ? ContinentCodeOf(ref, analysis.EntityIndex) : ' ';
    q.Pc = logged.Origin.Station;
    // Calling an empty std::function throws, hence the test.
    if (source.OperatorOf) q.Operator = source.OperatorOf(logged);
    if (q.Dupe) ++f.Dupes;
    if (q.Minute == kNoTime) ++f.UntimedQsos;
    // Dupes are left out of the continent, entity and oblast counts, but they remain in the QSO
    // list, the hours, the band runs and the rate.
    if (!q.Dupe) {
      const std::string continent = q.Continent == ' ' ? std::string("?") : std::string(1, q.Continent);
      ReportCount& c = continents[continent];
      c.Name = continent;
      ++c.Qsos;
      const std::string label = q.Entity != 0 ? EntityLabelOf(ref, q.Entity) : std::string();
      const std::string entity = label.empty() ? std::string("?") : label;
      ReportCount& e = entities[entity];
      e.Name = entity;
      e.Group = continent;
      ++e.Qsos;
      // The first two characters of the received exchange name the oblast. A position of 0 or less
      // means there is nothing to count it under.
      if (analysis.IsHome && q.Points > 0 && !q.Rcvd.empty() && IsLetter(q.Rcvd[0])) {
        const int k = OblastPosition(ref, OblastCountedAs(q.Rcvd.substr(0, 2)));
        if (k > 0) ++oblasts[static_cast<size_t>(k)][static_cast<size_t>(q.Band)];
      }
    }
    // Taken after this QSO was scored, so the totals include it. A dupe gets an entry too, which
    // keeps Progress and Qsos at the same indexes.
    const BandCounters& t = contest.BandScore[7];
    f.Progress.push_back(ReportProgress{q.Minute, t.QsosCw + t.QsosSsb, t.Points, t.DxccMults,
                                        t.OblastMults, FinalScore(contest)});
    f.Qsos.push_back(std::move(q));
  }
  f.Score = contest.BandScore;
  f.ClaimedScore = FinalScore(contest);
  f.Continents = SortedCounts(continents);
  f.Entities = SortedCounts(entities);
  // Starts at 1 because position 0 is unused. The second bound covers a reference list shorter
  // than the counter array.
  for (size_t k = 1; k < oblasts.size() && k < ref.OblastList.size(); ++k) {
    const auto& by_band = oblasts[k];
    if (std::accumulate(by_band.begin(), by_band.end(), 0) == 0) continue;
    f.Oblasts.push_back(ReportOblast{ref.OblastList[k], by_band});
  }

  // Timed QSOs in time order; equal times keep their log order.
  std::vector<size_t> timed;
  // Indexes are sorted instead of the QSOs, since f.Qsos must stay in log order for the progress
  // and the list of new multipliers.
  for (size_t i = 0; i < f.Qsos.size(); ++i) {
    if (f.Qsos[i].Minute != kNoTime) timed.push_back(i);
  }
  std::stable_sort(timed.begin(), timed.end(),
                   [&](size_t a, size_t b) { return f.Qsos[a].Minute < f.Qsos[b].Minute; });
  std::vector<int64_t> times;
  times.reserve(timed.size());
  for (const size_t i : timed) times.push_back(f.Qsos[i].Minute);

  if (!times.empty()) {
    f.First = times.front();
    f.Last = times.back();
  }
  FillHours(f, times);
  for (const size_t i : timed) {
    const ReportQso& q = f.Qsos[i];
    ReportHour& h = f.Hours[HourIndex(f, q.Minute)];
    ++h.ByBand[static_cast<size_t>(q.Band)];
    ++h.ByMode[static_cast<size_t>(q.Mode)];
    ++h.Total;
    // A run lasts until the next timed QSO is on another band: bands 3, 3, 4, 3 make three runs.
    // It opens with 0 QSOs because the lines below count the current one.
    if (f.BandRuns.empty() || f.BandRuns.back().Band != q.Band) {
      f.BandRuns.push_back(ReportBandRun{q.Minute, q.Minute, q.Band, 0});
    }
    f.BandRuns.back().End = q.Minute;
    ++f.BandRuns.back().Qsos;
  }
  f.Best10 = BestWindow(times, 10);
  f.Best60 = BestWindow(times, 60);
  FillRate(f, times);
  for (size_t i = 1; i < times.size(); ++i) {
    const int64_t gap = times[i] - times[i - 1];
    // A gap of exactly 30 minutes is not an off-time; 31 is.
    if (gap > kOffTimeMinutes) {
      f.OffTimes.push_back(ReportOffTime{times[i - 1], times[i], static_cast<int>(gap)});
    }
  }
  FillSerials(f);

  // One QSO with a PC name is enough for the table; those without a name are then gathered under
  // kThisPc.
  const bool several_pcs = std::any_of(f.Qsos.begin(), f.Qsos.end(),
                                       [](const ReportQso& q) { return !q.Pc.empty(); });
  if (several_pcs) {
    f.Pcs = Grouped(f, [](const ReportQso& q) { return q.Pc.empty() ? std::string(kThisPc) : q.Pc; });
  }
  // Grouped drops empty names, so this list stays empty when no operator is known.
  f.Operators = Grouped(f, [](const ReportQso& q) { return q.Operator; });
  return f;
}

}  // namespace kolvarn
