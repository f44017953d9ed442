#include "display/clock_line.h"

#include <array>
#include <string>
#include <string_view>

#include "display/entry_fields.h"
#include "display/operating_screen.h"
#include "screen/screen_kit.h"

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

std::string TwoDigits(int n) {
  std::string s = std::to_string(n);
  return n < 10 ? "0" + s : s;
}

void WriteTimeText(Program& p, int left, int width, const std::string& text) {
  TextScreen& s = p.screen;
  SetWindow(s, Cells(left, kEntryRow, width));
  NormalColours(s);
  std::string shown = text.substr(0, kTimeFieldMax);
  shown.resize(kTimeFieldMax, ' ');
  s.Write(shown);
}

void DrawHour(Program& p) { WriteTimeText(p, kHourLeft, kHourWidth, p.clock.HourText); }
void DrawMinute(Program& p) { WriteTimeText(p, kMinuteLeft, kMinuteWidth, p.clock.MinuteText); }

void UpdateClock(Program& p) {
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
    p.rate.MinuteSlot = static_cast<uint8_t>(now.minute % 10 + 1);
    p.rate.RateBlock = static_cast<uint8_t>(now.minute / 10 + 1);
    DrawRateGraph(p);
    DrawMinute(p);
  }
  if (now.second != c.ShownSecond) {
    c.ShownSecond = static_cast<uint16_t>(now.second);
    c.SecondText = TwoDigits(now.second);
    WriteTimeText(p, kSecondLeft, kSecondWidth, c.SecondText);
  }
  RestoreEntryCursor(p);
}

uint64_t NextClockChangeUs(Program& p) {
  return p.platform.timer.NowUs() + p.platform.clock.UsToNextSecond();
}

void SetDateFromClock(Program& p) { SetDate(p.clock, p.platform.clock.NowUtc()); }

}  // namespace kolvarn
