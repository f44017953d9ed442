#include "logfile/export_checks.h"

#include <array>
#include <string_view>

#include "logfile/export_formats.h"

namespace kolvarn {

namespace {

constexpr std::array<std::string_view, 12> kMonths = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                      "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

std::string TwoDigits(int n) {
  return std::string{static_cast<char>('0' + n / 10 % 10), static_cast<char>('0' + n % 10)};
}

std::string QsosAre(int n) { return std::to_string(n) + (n == 1 ? " QSO is" : " QSOs are"); }

bool IsAdifText(std::string_view s) {
  for (const char c : s) {
    if (c < 32 || c > 126) return false;
  }
  return true;
}

}  // namespace

std::vector<std::string> CategoryWarnings(const ExportLog& log) {
  std::vector<std::string> said;
  const CabrilloCategory category = CabrilloCategoryOf(log.Head.Entry);
  if (!category.Known) return said;  // told on its own
  const int own_mode = category.Mode == "CW" ? 1 : category.Mode == "SSB" ? 2 : 0;
  const bool single_band = category.Band != "ALL";
  int off_mode = 0, off_band = 0, first_off_mode = 0, first_off_band = 0;
  for (const ExportQso& qso : log.Qsos) {
    if (own_mode != 0 && qso.Mode != own_mode) {
      if (off_mode++ == 0) first_off_mode = qso.LineNumber;
    }
    if (single_band && AdifBand(qso.Band) != category.Band) {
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
    if (qso.Month < 1 || qso.Month > 12 || IsRealDate(qso.Year, qso.Month, qso.Day)) continue;
    said.push_back("line " + std::to_string(qso.LineNumber) + ": " + std::string(kMonths[qso.Month - 1]) +
                   "." + TwoDigits(qso.Day) + "." + std::to_string(qso.Year) +
                   " is not a date; exported as it stands");
  }
  return said;
}

std::vector<std::string> AdifTextWarnings(const ExportLog& log) {
  std::vector<std::string> said;
  if (!IsAdifText(log.Head.Station)) said.push_back("the station call is not plain ASCII: written with '?'");
  for (const ExportQso& qso : log.Qsos) {
    for (const std::string* field : {&qso.Call, &qso.SentReport, &qso.Sent, &qso.RcvdReport, &qso.Rcvd}) {
      if (IsAdifText(*field)) continue;
      said.push_back("line " + std::to_string(qso.LineNumber) +
                     ": characters that are not plain ASCII, written as '?' in ADIF");
      break;
    }
  }
  return said;
}

}  // namespace kolvarn
