/*
 * Checks the fixed-position date and time texts of a log line and turns dates into numbers.
 * ParseLogDate looks at the shape and accepts days 01 to 31 in each month; IsLogDate adds the
 * exact length and asks IsRealDate about the calendar. "FEB.30.2001" therefore parses, yet is no
 * log date. No state is shared.
 */
#include "logfile/date_time_text.h"

#include <array>

#include "platform/text.h"

namespace kolvarn {

namespace {

constexpr std::array<std::string_view, 12> kMonths = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                      "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

}  // namespace

bool ParseLogDate(std::string_view text, int& year, int& month, int& day) {
  // The length test comes first because the indexes up to 10 below rely on it; text after the date
  // is ignored.
  if (text.size() < 11 || text[3] != '.' || text[6] != '.') return false;
  int m = 0;
  for (size_t i = 0; i < kMonths.size(); ++i) {
    if (text.substr(0, 3) == kMonths[i]) m = static_cast<int>(i) + 1;
  }
  if (m == 0) return false;
  for (size_t i : {4u, 5u, 7u, 8u, 9u, 10u}) {
    if (!IsDigit(text[i])) return false;
  }
  const int d = (text[4] - '0') * 10 + (text[5] - '0');
  if (d < 1 || d > 31) return false;
  // The results are set only after the last check, so a failed call leaves the caller's values
  // untouched.
  year = (text[7] - '0') * 1000 + (text[8] - '0') * 100 + (text[9] - '0') * 10 + (text[10] - '0');
  month = m;
  day = d;
  return true;
}

bool IsRealDate(int year, int month, int day) {
  if (month < 1 || month > 12 || day < 1) return false;
  constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // February has 29 days in 2000 and 2004, 28 in 1900.
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return day <= kDays[static_cast<size_t>(month - 1)] + (month == 2 && leap ? 1 : 0);
}

bool IsLogDate(std::string_view text) {
  int year = 0, month = 0, day = 0;
  return text.size() == 11 && ParseLogDate(text, year, month, day) && IsRealDate(year, month, day);
}

bool IsTwoDigitsUpTo(std::string_view text, int max) {
  if (text.size() != 2 || !IsDigit(text[0]) || !IsDigit(text[1])) return false;
  return (text[0] - '0') * 10 + (text[1] - '0') <= max;
}

bool IsLogTime(std::string_view text) {
  return text.size() == 5 && text[2] == ':' && IsTwoDigitsUpTo(text.substr(0, 2), 23) &&
         IsTwoDigitsUpTo(text.substr(3, 2), 59);
}

}  // namespace kolvarn
