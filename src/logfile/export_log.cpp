#include "logfile/export_log.h"


#include "model/records.h"
#include "rules/bands.h"
#include "logfile/export_checks.h"
#include "logfile/log_format.h"
#include "logfile/replay.h"
#include "logfile/text_columns.h"
#include "platform/files.h"
#include "platform/text.h"

namespace kolvarn {

namespace {

// The fixed columns of a line the program wrote. False when any separator or
// fixed character is not where the writer puts it. An empty exchange stays
// empty here, where reading by blanks would take the next column's text.
bool ReadFixedColumns(std::string_view line, ExportQso& qso) {
  namespace col = qso_line;
  if (line.size() < col::kRcvd.end()) return false;
  // The blank gap between two columns.
  auto blank_between = [&](Column before, Column after) {
    for (size_t i = before.end(); i < after.start; ++i) {
      if (line[i] != ' ') return false;
    }
    return true;
  };
  if (!blank_between(col::kYear, col::kBand) || !blank_between(col::kBand, col::kMode) ||
      !blank_between(col::kMode, col::kHour) || !blank_between(col::kMinute, col::kCall) ||
      !blank_between(col::kCall, col::kSentReport) || !blank_between(col::kSent, col::kRcvdReport)) {
    return false;
  }
  int year = 0, month = 0, day = 0;
  if (!ParseLogDate(ColumnView(line, col::kDateAndYear), year, month, day)) return false;
  const std::string_view mode = ColumnView(line, col::kMode);
  if (mode != "CW" && mode != "SB") return false;
  const std::string_view time = ColumnView(line, col::kTime);
  if (!IsDigit(time[0]) || !IsDigit(time[1]) || time[2] != ':' || !IsDigit(time[3]) ||
      !IsDigit(time[4])) {
    return false;
  }
  const std::string_view call = Trimmed(ColumnView(line, col::kCall), kBlanksAndTabs);
  if (call.empty() || call.find(' ') != std::string_view::npos) return false;
  // As the replay reads it (score columns are the scoring's), but by column.
  Qso& q = qso.Logged;
  q.Date = std::string(ColumnView(line, col::kDateAndYear));
  q.Year = std::string(ColumnView(line, col::kYear));
  q.Band = BandFromLabel(ColumnView(line, col::kBand));
  q.BandLabel = std::string(PaddedBandLabel(q.Band));
  q.Mode = mode == "SB" ? kSsb : kCw;
  q.ModeLabel = std::string(ModeLabel(q.Mode));
  q.Time = std::string(time);
  q.Call = std::string(ColumnView(line, col::kCall));
  q.Sent = std::string(ColumnView(line, col::kSent));
  q.Rcvd = std::string(ColumnView(line, col::kRcvd));
  if (q.Rcvd[3] == '?') q.Rcvd[3] = ' ';  // the unknown-oblast mark
  qso.SentReport = std::string(Trimmed(ColumnView(line, col::kSentReport), kBlanksAndTabs));
  qso.RcvdReport = std::string(Trimmed(ColumnView(line, col::kRcvdReport), kBlanksAndTabs));
  return true;
}

// Any other QSO line (edited by hand, columns shifted) is read the way the
// replay reads it, so that the export holds what the claimed score counts: a
// line without a date takes the date of the QSO before. False when the line
// ends before the call; has_date tells whether it began with one.
bool ReadAsReplayed(std::string_view line, const Qso& before, ExportQso& qso, bool& has_date) {
  Qso undated;
  undated.Date = std::string(11, ' ');
  const std::optional<Qso> read = ParseQsoLine(line, undated);
  if (!read) return false;
  int year = 0, month = 0, day = 0;
  has_date = ParseLogDate(read->Date, year, month, day);
  qso.Logged = *read;
  if (!has_date) {
    qso.Logged.Date = before.Date;
    qso.Logged.Year = before.Year;
  }
  // Every line the program writes carries the report of its mode.
  qso.SentReport = read->Mode == 2 ? "59" : "599";
  qso.RcvdReport = qso.SentReport;
  return !qso.Call().empty();
}

void ReadHeadLine(std::string_view line, int number, ExportHead& head) {
  const size_t colon = line.find(':');
  if (colon == std::string_view::npos) return;
  const std::string_view key = Trimmed(line.substr(0, colon), kBlanksAndTabs);
  const std::string value(Trimmed(line.substr(colon + 1), kBlanksAndTabs));
  for (const std::string_view used :
       {"Contest", "Station", "Entry", "Name", "E-mail", "Address", "Club", "Comments"}) {
    if (key != used) continue;
    for (const char c : value) {
      if (!IsControlCharacter(c)) continue;
      head.ControlCharacterLines.push_back(number);
      break;
    }
  }
  if (key == "Contest") {
    head.Contest = value;
  } else if (key == "Station") {
    head.Station.clear();
    for (char c : value) {
      if (c != ' ' && c != '\t') head.Station.push_back(c);
    }
  } else if (key == "Entry") {
    head.Entry = value;
  } else if (key == "Name") {
    head.Name = value;
  } else if (key == "E-mail") {
    head.Email = value;
  } else if (key == "Address") {
    if (!value.empty()) head.Address.push_back(value);
  } else if (key == "Club") {
    head.Club = value;
  } else if (key == "Comments") {
    head.Comments = value;
  }
}

int DatePart(const Qso& q, int part) {
  int date[3] = {0, 0, 0};
  if (!ParseLogDate(q.Date, date[0], date[1], date[2])) return 0;
  return date[part];
}

}  // namespace

int ExportQso::Year() const { return DatePart(Logged, 0); }
int ExportQso::Month() const { return DatePart(Logged, 1); }
int ExportQso::Day() const { return DatePart(Logged, 2); }
std::string ExportQso::Call() const { return std::string(Trimmed(Logged.Call, kBlanksAndTabs)); }
std::string ExportQso::Sent() const { return std::string(Trimmed(Logged.Sent, kBlanksAndTabs)); }
std::string ExportQso::Rcvd() const { return std::string(Trimmed(Logged.Rcvd, kBlanksAndTabs)); }

ExportLog ReadExportLog(std::string_view content) {
  ExportLog log;
  const std::vector<std::string> lines = SplitLines(content);
  size_t i = 0;
  for (; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    if (line.find("<END-OF-HEAD>") != std::string_view::npos ||
        line.find("---") != std::string_view::npos) {
      break;
    }
    ReadHeadLine(line, static_cast<int>(i) + 1, log.Head);
  }
  bool have_date = false;
  // The QSO before, whose date a line without one takes; none dated yet.
  Qso before;
  before.Date = std::string(11, ' ');
  for (; i < lines.size(); ++i) {
    std::string_view line = lines[i];
    if (line.substr(0, 12) == "<END-OF-LOG>") log.HasEndSection = true;
    if (line.size() > qso_line::kCut) line = line.substr(0, qso_line::kCut);
    if (!IsQsoLine(line)) {
      // A QSO line that lost its time's colon (or most of its text) is no QSO
      // line to the logger either: say so rather than leave it out unseen.
      int y = 0, m = 0, d = 0;
      if (ParseLogDate(Trimmed(line, kBlanksAndTabs), y, m, d)) {
        log.Warnings.push_back("line " + std::to_string(i + 1) +
                               ": a date but no QSO line the logger reads (no hh:mm time, or too short), skipped");
      }
      continue;
    }
    ExportQso qso;
    qso.LineNumber = static_cast<int>(i) + 1;
    bool dated = true;
    if (!ReadFixedColumns(line, qso)) {
      qso = ExportQso{};
      qso.LineNumber = static_cast<int>(i) + 1;
      if (!ReadAsReplayed(line, before, qso, dated)) {
        log.Warnings.push_back("line " + std::to_string(qso.LineNumber) +
                               ": no call sign where the log has one, skipped");
        continue;
      }
    }
    WarnAboutGuessedFields(line, qso, log.Warnings);
    if (dated) {
      have_date = true;
    } else if (have_date) {
      log.Warnings.push_back("line " + std::to_string(qso.LineNumber) +
                             ": no date, the previous QSO's date is used");
    } else {
      log.Warnings.push_back("line " + std::to_string(qso.LineNumber) +
                             ": no date and no earlier QSO to take one from, skipped");
      continue;
    }
    before = qso.Logged;
    log.Qsos.push_back(std::move(qso));
  }
  return log;
}

}  // namespace kolvarn
