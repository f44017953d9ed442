#include "editing/rewrite.h"

#include <charconv>
#include <cstdio>

#include "logfile/log_format.h"
#include "logfile/replay.h"
#include "platform/files.h"
#include "rules/bands.h"
#include "rules/scoring.h"

namespace kolvarn {

namespace {

std::string Columns(std::string_view line, size_t from, size_t to) {  // 1-based, inclusive
  std::string out(to - from + 1, ' ');
  for (size_t c = from; c <= to && c <= line.size(); ++c) out[c - from] = line[c - 1];
  return out;
}

}  // namespace

QsoFields SplitSummaryLine(std::string_view line) {
  QsoFields f;
  f.DateText = Columns(line, 1, 6);
  f.BandLabel = Columns(line, 7, 9);
  f.Band = BandFromLabel(f.BandLabel);
  f.ModeLabel = Columns(line, 11, 12);
  f.Mode = f.ModeLabel[0] == 'S' ? kSsb : kCw;
  f.Time = Columns(line, 14, 18);
  f.HourText = f.Time.substr(0, 2);
  f.MinuteText = f.Time.substr(3, 2);
  f.Call = Columns(line, 20, 31);
  f.Sent = Columns(line, 33, 36);
  f.Rcvd = Columns(line, 38, 41);
  return f;
}

int HourValue(const QsoFields& fields) {
  size_t i = 0;
  while (i < fields.HourText.size() && fields.HourText[i] == ' ') ++i;
  if (i == fields.HourText.size()) return 0;
  int value = 0;
  for (; i < fields.HourText.size(); ++i) {
    const char c = fields.HourText[i];
    if (c < '0' || c > '9') return 0;
    value = value * 10 + (c - '0');
  }
  return value;
}

int QsosOutsideSummaryList(const ContestState& contest) {
  const BandCounters& total = contest.BandScore[7];
  return total.QsosCw + total.QsosSsb - static_cast<int>(contest.QsoSummaryList.size());
}

void RescoreQso(ContestState& contest, const ReferenceTables& ref, std::string_view year_text,
                const QsoFields& fields, int index, std::string& file_text) {
  std::string rcvd = fields.Rcvd;
  QsoScoreColumns columns;
  ScoreLoggedAgain(contest, ref, fields.Band, fields.Mode, WorkedColumnOf(fields.Band, fields.Mode),
                   fields.Call, rcvd, columns);
  QsoLineFields f;
  f.date_text = fields.DateText;
  f.year_text = year_text;
  f.band = fields.Band;
  f.mode = fields.Mode;
  f.hour_text = fields.HourText;
  f.minute_text = fields.MinuteText;
  f.call = fields.Call;
  f.sent = fields.Sent;
  f.rcvd = rcvd;
  f.dxcc = columns.DxccLabel;
  f.oblast = columns.OblastColumn;
  f.points = columns.PointsText;
  std::string line = BuildQsoLine(f);
  line.replace(22, 5, fields.Time);  // the stored time as it stands
  file_text += line;
  file_text += "\r\n";
  std::string& entry = contest.QsoSummaryList[static_cast<size_t>(index - 1)];
  entry = Columns(entry, 1, 41) + " " + columns.PointsText + " " + columns.DxccLabel + " " +
          columns.OblastColumn;
}

std::vector<std::string> QsoYears(const std::vector<std::string>& summary_list,
                                  const std::string& last_year) {
  std::vector<std::string> years(summary_list.size(), last_year);
  int year = 0;
  const auto [end, error] = std::from_chars(last_year.data(), last_year.data() + last_year.size(), year);
  if (error != std::errc() || end != last_year.data() + last_year.size() || last_year.size() != 4) {
    return years;
  }
  for (size_t i = summary_list.size(); i-- > 1;) {
    if (summary_list[i - 1].starts_with("DEC.") && summary_list[i].starts_with("JAN.") && year > 0) --year;
    years[i - 1] = std::to_string(year);
    while (years[i - 1].size() < 4) years[i - 1].insert(0, 1, '0');
  }
  return years;
}

std::string RewriteLogContent(Program& p, QsoFields& last, const std::function<void(int)>& progress) {
  ResetScoring(p.contest);
  std::string text = FormatLogHeader(p.setup);
  const size_t count = p.contest.QsoSummaryList.size();
  text.reserve(text.size() + count * 76);
  const std::vector<std::string> years = QsoYears(p.contest.QsoSummaryList, p.clock.YearText);
  for (size_t i = 0; i < count; ++i) {
    last = SplitSummaryLine(p.contest.QsoSummaryList[i]);
    RescoreQso(p.contest, p.ref, years[i], last, static_cast<int>(i + 1), text);
    if (progress) progress(static_cast<int>(i + 1));
  }
  return text;
}

void RewriteLog(Program& p, QsoFields& last) {
  TextScreen& s = p.screen;
  s.Window(3, 14, 53, 20);
  s.ClrScr();
  s.TextColor(7);
  s.GotoXY(15, 3);
  s.Write("Rewriting Log:      QSOs");
  const std::string text = RewriteLogContent(p, last, [&s](int i) {
    char count[16];
    std::snprintf(count, sizeof count, "%4d", i);
    s.GotoXY(30, 3);
    s.Write(count);
  });
  ReplaceFileDurably(LogFilePath(p.setup), text);
}

}  // namespace kolvarn
