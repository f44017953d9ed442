// The date and time texts of a log line, read and checked: what the date
// prompt, the time entry, the log editor and the export agree a QSO's date and
// time are.
#pragma once

#include <string_view>

namespace kolvarn {

// "MAR.17.2001" -> year, month, day; false when the text does not begin with
// such a date (month name, two-digit day 01..31, four-digit year).
bool ParseLogDate(std::string_view text, int& year, int& month, int& day);

// Whether the Gregorian calendar has this day.
bool IsRealDate(int year, int month, int day);

// Exactly "MMM.DD.YYYY" with a month name and a day that month has.
bool IsLogDate(std::string_view text);

// Two digits making a number from 00 to max: an hour (23) or a minute (59).
bool IsTwoDigitsUpTo(std::string_view text, int max);

// Exactly "hh:mm", hours 00..23, minutes 00..59.
bool IsLogTime(std::string_view text);

}  // namespace kolvarn
