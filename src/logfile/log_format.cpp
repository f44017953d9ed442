/*
 * Turns a QSO or the station setup into the fixed text of the log and its summary lines, and reads
 * the head and the summary lines back. Writer and reader of a summary line share the columns of
 * summary_line, so a column moved there moves for both. The head has no such table:
 * FormatLogHeader and ParseLogHead agree only through the label words, the colon and the dashed
 * rule, which must change together. The functions work on strings and keep no state between calls;
 * writing the text to disk is left to the caller.
 */
#include "logfile/log_format.h"

#include <algorithm>

#include "logfile/text_columns.h"
#include "model/records.h"
#include "platform/files.h"
#include "rules/bands.h"

namespace kolvarn {

namespace {

// Both reports are four characters long, the shorter one blank filled, so the exchange after them
// starts at the same column in either mode.
std::string_view ReportFor(int mode) { return mode == kSsb ? "59  " : "599 "; }

// The text after the first ':' of a line, or the whole line without one.
std::string_view AfterColon(std::string_view line) {
  const size_t colon = line.find(':');
  return colon == std::string_view::npos ? line : line.substr(colon + 1);
}

std::string_view TrimLeadingBlanks(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  return text;
}

std::string Cut(std::string_view text, size_t max) { return std::string(text.substr(0, max)); }

bool Contains(std::string_view line, std::string_view word) {
  return line.find(word) != std::string_view::npos;
}

}  // namespace

std::string LogFileName(const StationSetup& setup) {
  // The cut comes before the replacement: "DL1ABC/QRP" becomes "DL1ABC/Q", then "DL1ABC-Q". Calls
  // that agree in their first eight characters share one log and one backup name.
  std::string name = setup.OwnCall.substr(0, 8);
  // Neither byte can stand in a file name: a NUL (from a damaged head or
  // MOLV.ini) would end the name early and so name another file.
  for (char& c : name) {
    if (c == '/' || c == '\0') c = '-';
  }
  return name;
}

std::string LogFilePath(const StationSetup& setup) { return LogFileName(setup) + ".log"; }
std::string BackupFilePath(const StationSetup& setup) { return LogFileName(setup) + ".bak"; }

std::string FormatLogHeader(const StationSetup& setup) {
  std::string out;
  auto line = [&out](std::string_view a, std::string_view b = {}) {
    out += a;
    out += b;
    out += kCrLf;
  };
  line("<START-OF-HEAD>");
  line("Contest  : ", setup.ContestName);
  line("Station  : ", setup.OwnCall);
  line("Entry    : ", setup.EntryCategory);
  line("Name     : ", setup.OperatorName);
  line("E-mail   : ", setup.Email);
  for (const std::string& address : setup.Address) {
    // Empty addresses leave no line, and ParseLogHead fills its slots in line order, so a gap
    // between two addresses closes when the head is read back.
    if (!address.empty()) line("Address  : ", address);
  }
  line("Club     :");
  line("Equipment:");
  line("Antennae :");
  line("Comments :");
  line("<END-OF-HEAD>");
  // This row of dashes also ends the reading in ParseLogHead, which stops at the first line with
  // "---" in it.
  const std::string rule(75, '-');
  line(rule);
  line("DATE        BAND MODE  UT    STATION      SENT      RCVD     DXCC  OBL  PTS");
  line(rule);
  line("<START-OF-LOG>");
  return out;
}

std::string FormatLogLine(const Qso& q) {
  namespace col = qso_line;
  const std::string_view report = ReportFor(q.Mode);
  std::string out;
  out.reserve(80);
  ColumnWriter w(out);
  w.PutAsIs(col::kDateAndYear, q.Date);
  w.PutAsIs(col::kBand, PaddedBandLabel(q.Band));
  w.PutAsIs(col::kMode, ModeLabel(q.Mode));
  w.PutAsIs(col::kTime, q.Time);
  w.Put(col::kCall, q.Call);
  w.PutAsIs(col::kSentReport, report);
  w.Put(col::kSent, q.Sent);
  w.PutAsIs(col::kRcvdReport, report);
  w.Put(col::kRcvd, q.Rcvd);
  w.Put(col::kDxcc, q.Dxcc);
  w.Put(col::kOblast, q.Oblast);
  w.Put(col::kPoints, q.Points);
  if (out.size() > col::kCut) out.resize(col::kCut);
  return out;
}

std::string FormatSummaryLine(const Qso& q) {
  namespace col = summary_line;
  std::string out;
  out.reserve(56);
  ColumnWriter w(out);
  w.PutAsIs(col::kDate, q.Day());
  // Band and mode come from the stored labels here, while FormatLogLine derives them from the
  // numbers; a change to Band or Mode must update its label too.
  w.PutAsIs(col::kBand, q.BandLabel);
  w.PutAsIs(col::kMode, q.ModeLabel);
  w.PutAsIs(col::kTime, q.Time);
  w.Put(col::kCall, q.Call);
  w.Put(col::kSent, q.Sent);
  w.Put(col::kRcvd, q.Rcvd);
  w.Put(col::kPoints, q.Points);
  w.Put(col::kDxcc, q.Dxcc);
  w.Put(col::kOblast, q.Oblast);
  if (out.size() > col::kCut) out.resize(col::kCut);
  return out;
}

Qso ParseSummaryLine(std::string_view line, std::string_view year) {
  namespace col = summary_line;
  Qso q;
  q.Year = std::string(year);
  // The line holds only the day, so "MAR.17" with year "2001" gives "MAR.17.2001".
  q.Date = ColumnText(line, col::kDate) + "." + q.Year;
  q.BandLabel = ColumnText(line, col::kBand);
  // An unreadable band becomes 1 rather than rejecting the line, so the caller gets a QSO from
  // whatever text it passes.
  q.Band = BandFromLabel(q.BandLabel);
  q.ModeLabel = ColumnText(line, col::kMode);
  q.Mode = q.ModeLabel[0] == 'S' ? kSsb : kCw;
  q.Time = ColumnText(line, col::kTime);
  q.Call = ColumnText(line, col::kCall);
  q.Sent = ColumnText(line, col::kSent);
  q.Rcvd = ColumnText(line, col::kRcvd);
  q.Points = ColumnText(line, col::kPoints);
  q.Dxcc = ColumnText(line, col::kDxcc);
  q.Oblast = ColumnText(line, col::kOblast);
  return q;
}

void ParseLogHead(std::string_view content, StationSetup& setup, int& setup_score) {
  int addresses = 0;
  for (const std::string& full_line : SplitLines(content)) {
    // The view points into full_line and lasts for one pass of the loop; what goes into the setup
    // is copied first.
    const std::string_view line = std::string_view(full_line).substr(0, 78);
    if (Contains(line, "---")) break;
    // The labels written by FormatLogHeader take 11 characters, so a value shorter than three
    // leaves its setup item unchanged.
    if (line.size() <= 13) continue;
    if (Contains(line, "Contest")) {
      setup.ContestName = Cut(TrimLeadingBlanks(AfterColon(line)), 64);
    }
    if (Contains(line, "Station")) {
      std::string call;
      for (char c : AfterColon(line)) {
        if (c != ' ') call.push_back(c);
      }
      // An overlong call is not stored, and items from earlier lines stay as already set.
      if (call.size() > 12) {
        setup_score = 0;
        break;
      }
      setup.OwnCall = call;
    }
    if (Contains(line, "Name")) {
      setup.OperatorName = Cut(TrimLeadingBlanks(AfterColon(line)), 64);
      ++setup_score;
    }
    if (Contains(line, "E-mail")) {
      setup.Email = Cut(TrimLeadingBlanks(AfterColon(line)), 64);
      ++setup_score;
    }
    if (Contains(line, "Address") && addresses < 3) {
      setup.Address[static_cast<size_t>(addresses++)] =
          Cut(TrimLeadingBlanks(AfterColon(line)), 64);
      // An address raises the score only from exactly 4. Starting at 2, a name and an e-mail make
      // 4, the first address makes 5, and further addresses add nothing.
      if (setup_score == 4) setup_score = 5;
    }
  }
}

// Labels match by wavelength or by megahertz: "160" and "1.8" both give 1, "20" and "14 " both
// give 4. The match starts at the first character, so a leading blank or an empty label gives 0.
int KnownBandFromLabel(std::string_view label) {
  struct Prefix {
    std::string_view text;
    int band;
  };
  static constexpr Prefix kPrefixes[] = {{"1.", 1}, {"16", 1}, {"3.", 2}, {"80", 2}, {"7", 3},
                                         {"7.", 3}, {"40", 3}, {"14", 4}, {"20", 4}, {"21", 5},
                                         {"15", 5}, {"28", 6}, {"10", 6}};
  label = label.substr(0, 3);
  for (const Prefix& prefix : kPrefixes) {
    if (label.starts_with(prefix.text)) return prefix.band;
  }
  return 0;
}

// Known bands start at 1, so the maximum changes only the 0 of an unknown label.
int BandFromLabel(std::string_view label) { return std::max(1, KnownBandFromLabel(label)); }

// "7" becomes "007" and "42" becomes "042"; an empty text or one of three or more characters comes
// back unchanged.
std::string ZeroFilledNumber(std::string text) {
  if (text.size() == 1) return "00" + text;
  if (text.size() == 2) return "0" + text;
  return text;
}

}  // namespace kolvarn
