/*
 * Compares a log with its entry category, the calendar and the character sets of the export
 * formats, and puts what it finds into sentences. The functions that take a whole ExportLog only
 * read it and return an empty list when there is nothing to say. WarnAboutGuessedFields works on
 * one raw line beside the QSO already read from it, and may replace that QSO's time. Printing is
 * left to the caller.
 */
#include "logfile/export_checks.h"

#include <array>
#include <string_view>

#include "logfile/date_time_text.h"
#include "logfile/export_formats.h"
#include "platform/text.h"
#include "rules/bands.h"

namespace kolvarn {

namespace {

// Indexed by month - 1, so a month must be checked for 1..12 before it is used here.
constexpr std::array<std::string_view, 12> kMonths = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                      "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

std::string TwoDigits(int n) {
  return std::string{static_cast<char>('0' + n / 10 % 10), static_cast<char>('0' + n % 10)};
}

// The verb belongs to the count, so the callers' sentences fit both: "1 QSO is", "3 QSOs are".
std::string QsosAre(int n) { return std::to_string(n) + (n == 1 ? " QSO is" : " QSOs are"); }

bool HasControlCharacter(std::string_view s) {
  for (const char c : s) {
    if (IsControlCharacter(c)) return true;
  }
  return false;
}

std::string LineSays(int number, const std::string& what) {
  return "line " + std::to_string(number) + ": " + what;
}

// The blank-separated words of a QSO line: date, band, mode, time, call ...
std::vector<std::string_view> Words(std::string_view line, size_t count) {
  // The views point into the line and are valid only as long as its text. A short line gives fewer
  // than count words, so callers must check the size before indexing.
  std::vector<std::string_view> words;
  size_t i = 0;
  while (words.size() < count) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size()) break;
    const size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    words.push_back(line.substr(start, i - start));
  }
  return words;
}

// The labels the program writes, and the same bands in metres.
bool IsBandWord(std::string_view word) {
  // The comparison is exact: "7" is a band word, "7.0" and "40M" are not.
  for (const std::string_view band : {"1.8", "3.5", "7", "14", "21", "28", "160", "80", "40", "20", "15", "10"}) {
    if (word == band) return true;
  }
  return false;
}

bool IsAdifText(std::string_view s) {
  for (const char c : s) {
    // Bytes from 128 up are rejected whether char is signed or not: they are either negative, so
    // below 32, or above 126.
    if (c < 32 || c > 126) return false;
  }
  return true;
}

}  // namespace

std::vector<std::string> CategoryWarnings(const ExportLog& log) {
  std::vector<std::string> said;
  const CabrilloCategory category = CabrilloCategoryOf(log.Head.Entry);
  if (!category.Known) return said;  // told on its own
  // The same numbers as Logged.Mode; 0 stands for a mixed entry and switches the mode check off.
  const int own_mode = category.Mode == "CW" ? 1 : category.Mode == "SSB" ? 2 : 0;
  const bool single_band = category.Band != "ALL";
  int off_mode = 0, off_band = 0, first_off_mode = 0, first_off_band = 0;
  for (const ExportQso& qso : log.Qsos) {
    if (own_mode != 0 && qso.Logged.Mode != own_mode) {
      // The count is tested before it grows, so only the first offending QSO leaves its line
      // number.
      if (off_mode++ == 0) first_off_mode = qso.LineNumber;
    }
    // Both sides are names in metres. A band number outside 1..6 gives an empty name and so counts
    // as another band.
    if (single_band && AdifBand(qso.Logged.Band) != category.Band) {
      if (off_band++ == 0) first_off_band = qso.LineNumber;
    }
  }
  const std::string entry = "entry category " + log.Head.Entry + " ";
  if (off_mode > 0) {
    said.push_back(entry + "is " + category.Mode + " only, but " + QsosAre(off_mode) + " " +
                   (own_mode == 1 ? "SSB" : "CW") + " (the first on line " +
                   std::to_string(first_off_mode) + ")");
  }
  if (off_band > 0) {
    said.push_back(entry + "is " + category.Band + " only, but " + QsosAre(off_band) +
                   " on other bands (the first on line " + std::to_string(first_off_band) + ")");
  }
  return said;
}

std::vector<std::string> DateWarnings(const ExportLog& log) {
  std::vector<std::string> said;
  for (const ExportQso& qso : log.Qsos) {
    const int year = qso.Year(), month = qso.Month(), day = qso.Day();
    // A month outside 1..12 is passed over here, which also keeps the index into kMonths below
    // within the table.
    if (month < 1 || month > 12 || IsRealDate(year, month, day)) continue;
    said.push_back("line " + std::to_string(qso.LineNumber) + ": " + std::string(kMonths[month - 1]) +
                   "." + TwoDigits(day) + "." + std::to_string(year) +
                   " is not a date; exported as it stands");
  }
  return said;
}

std::vector<std::string> AdifTextWarnings(const ExportLog& log) {
  std::vector<std::string> said;
  if (!IsAdifText(log.Head.Station)) said.push_back("the station call is not plain ASCII: written with '?'");
  for (const ExportQso& qso : log.Qsos) {
    // These are the log's own texts that go into an ADIF record. The break after the first bad one
    // keeps it to one sentence per QSO.
    for (const std::string& field : {qso.Call(), qso.SentReport, qso.Sent(), qso.RcvdReport, qso.Rcvd()}) {
      if (IsAdifText(field)) continue;
      said.push_back("line " + std::to_string(qso.LineNumber) +
                     ": characters that are not plain ASCII, written as '?' in ADIF");
      break;
    }
  }
  return said;
}

std::vector<std::string> CabrilloTextWarnings(const ExportLog& log) {
  std::vector<std::string> said;
  const std::string what = "control characters, written as '?' in Cabrillo";
  for (const int line : log.Head.ControlCharacterLines) said.push_back(LineSays(line, what));
  for (const ExportQso& qso : log.Qsos) {
    // Hour and minute are checked too, because FormatCabrilloQso copies their characters into the
    // QSO line.
    for (const std::string& field : {qso.Hour(), qso.Minute(), qso.Call(), qso.SentReport, qso.Sent(),
                                     qso.RcvdReport, qso.Rcvd()}) {
      if (!HasControlCharacter(field)) continue;
      said.push_back(LineSays(qso.LineNumber, what));
      break;
    }
  }
  return said;
}

void WarnAboutGuessedFields(std::string_view line, ExportQso& qso,
                            std::vector<std::string>& warnings) {
  // The QSO must already hold its line number, band, mode and time: the sentences quote the raw
  // word beside the value it was read as. A missing word is quoted as "".
  const std::vector<std::string_view> words = Words(line, 3);
  const std::string_view band = words.size() > 1 ? words[1] : std::string_view();
  const std::string_view mode = words.size() > 2 ? words[2] : std::string_view();
  if (!IsBandWord(band)) {
    warnings.push_back(LineSays(qso.LineNumber, "band \"" + std::string(band) +
                                                    "\" is not a contest band: read as " +
                                                    std::string(ShortBandLabel(qso.Logged.Band)) + " MHz"));
  }
  if (mode != "CW" && mode != "SB" && mode != "SSB") {
    warnings.push_back(LineSays(qso.LineNumber, "mode \"" + std::string(mode) + "\" is neither CW nor SB: read as " +
                                                    (qso.Logged.Mode == 2 ? "SSB" : "CW")));
  }
  const auto digits = [](const std::string& s) {
    return s.size() == 2 && IsDigit(s[0]) && IsDigit(s[1]);
  };
  // Put together before Logged.Time may be replaced, so the sentence shows the time as the log had
  // it.
  const std::string time = qso.Hour() + ":" + qso.Minute();
  // Two cases: "1x:30" lacks the digits and becomes 00:00, while "25:10" has them but is no time
  // of day, so it is reported and kept.
  if (!digits(qso.Hour()) || !digits(qso.Minute())) {
    warnings.push_back(LineSays(qso.LineNumber, "time \"" + time + "\" is not hh:mm: exported as 00:00"));
    qso.Logged.Time = "00:00";
  } else if (!IsLogTime(time)) {
    warnings.push_back(LineSays(qso.LineNumber, "time " + time + " is not a time of day: exported as it stands"));
  }
}

}  // namespace kolvarn
