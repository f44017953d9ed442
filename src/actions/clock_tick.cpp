#include "actions/clock_tick.h"

#include <array>
#include <string>
#include <string_view>

#include "display/clock_line.h"
#include "display/entry_fields.h"
#include "display/live_dashboard.h"
#include "actions/station_news.h"
#include "actions/station_status_out.h"
#include "display/operating_screen.h"

namespace kolvarn {
namespace {

constexpr std::array<std::string_view, 12> kMonthAbbreviations = {
    "JAN.", "FEB.", "MAR.", "APR.", "MAY.", "JUN.", "JUL.", "AUG.", "SEP.", "OCT.", "NOV.", "DEC."};

void SetDate(ClockState& c, const DateTime& now) {
  // The year as the clock gives it: turning 1999 into 2099 would date every QSO
  // a century ahead, and no clock on this platform counts in the 1900s for 2000s.
  std::string year = std::to_string(now.year);
  const int month = now.month >= 1 && now.month <= 12 ? now.month : 1;
  std::string date = std::string(kMonthAbbreviations[static_cast<size_t>(month - 1)]) + TwoDigits(now.day);
  if (year != c.YearText) c.YearText = std::move(year);
  if (date != c.DateText) c.DateText = std::move(date);
}

}  // namespace

void UpdateClock(Program& p) {
  // Every wait of the program passes here: the station hears of us in time.
  AnnounceStatus(p);
  HearStation(p);
  // The clock belongs to OPERATING; in WRITELOG the times are typed.
  if (p.setup.LoggingMode != kOperating) {
    RestoreEntryCursor(p);
    return;
  }
  ClockState& c = p.clock;
  const DateTime now = p.platform.clock.NowUtc();
  // The date follows the system clock whenever it changes, not only at the
  // turn of hour 00: after a suspend or a clock step (either way) the next
  // QSO carries the day it is logged on.
  SetDate(c, now);
  if (now.hour != c.ShownHour) {
    c.ShownHour = static_cast<uint16_t>(now.hour);
    c.HourText = TwoDigits(now.hour);
    DrawHour(p);
  }
  if (now.minute != c.ShownMinute) {
    c.ShownMinute = static_cast<uint16_t>(now.minute);
    c.MinuteText = TwoDigits(now.minute);
    TickRateGraph(p, now.minute);
    DrawMinute(p);
  }
  if (now.second != c.ShownSecond) {
    c.ShownSecond = static_cast<uint16_t>(now.second);
    c.SecondText = TwoDigits(now.second);
    DrawSecond(p);
  }
  RestoreEntryCursor(p);
}

uint64_t NextClockChangeUs(Program& p) {
  return p.platform.timer.NowUs() + p.platform.clock.UsToNextSecond();
}

void SetDateFromClock(Program& p) { SetDate(p.clock, p.platform.clock.NowUtc()); }

void TickRateGraph(Program& p, int minute) {
  RateGraphState& r = p.rate;
  r.MinuteSlot = static_cast<uint8_t>(minute % 10 + 1);
  r.RateBlock = static_cast<uint8_t>(minute / 10 + 1);
  unsigned sum = 0;
  for (size_t slot = 1; slot <= 10; ++slot) sum += p.contest.MinuteQsoCounts[slot];
  r.Rate = static_cast<uint16_t>(6 * sum);
  p.contest.MinuteQsoCounts[r.MinuteSlot] = 0;
  // The block left behind keeps the rate it shows now, in grey.
  const int previous = r.LastRateBlock;
  r.BlockRate[r.RateBlock] = r.Rate;
  if (previous != 0 && previous != r.RateBlock) r.BlockRate[static_cast<size_t>(previous)] = r.Rate;
  r.LastRateBlock = r.RateBlock;
  DrawRateGraphChange(p, previous);
  PublishTimeToDashboard(p);
}

}  // namespace kolvarn
