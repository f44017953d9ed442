#include "editing/rewrite.h"

#include <charconv>
#include <cstdio>

#include "logfile/frequency_file.h"
#include "logfile/log_format.h"
#include "logfile/replay.h"
#include "logfile/text_columns.h"
#include "platform/files.h"
#include "rules/bands.h"
#include "rules/scoring.h"
#include "screen/screen_kit.h"

namespace kolvarn {

QsoFields SplitSummaryLine(std::string_view line) {
  namespace col = summary_line;
  QsoFields f;
  f.DateText = ColumnText(line, col::kDate);
  f.BandLabel = ColumnText(line, col::kBand);
  f.Band = BandFromLabel(f.BandLabel);
  f.ModeLabel = ColumnText(line, col::kMode);
  f.Mode = f.ModeLabel[0] == 'S' ? kSsb : kCw;
  f.Time = ColumnText(line, col::kTime);
  f.HourText = ColumnText(line, col::kHour);
  f.MinuteText = ColumnText(line, col::kMinute);
  f.Call = ColumnText(line, col::kCall);
  f.Sent = ColumnText(line, col::kSent);
  f.Rcvd = ColumnText(line, col::kRcvd);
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
  line.replace(qso_line::kTime.start, qso_line::kTime.width, fields.Time);  // the stored time as it stands
  file_text += line;
  file_text += "\r\n";
  std::string& entry = contest.QsoSummaryList[static_cast<size_t>(index - 1)];
  std::string rescored;
  ColumnWriter w(rescored);
  w.Put(summary_line::kEntry, ColumnText(entry, summary_line::kEntry));
  w.PutAsIs(summary_line::kPoints, columns.PointsText);
  w.PutAsIs(summary_line::kDxcc, columns.DxccLabel);
  w.PutAsIs(summary_line::kOblast, columns.OblastColumn);
  entry = std::move(rescored);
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
  // Each QSO keeps the year it was logged or read in. Only a list put
  // together without years (never by the program itself) is dated by counting
  // back over New Year from the clock's year.
  const std::vector<std::string> years = p.contest.QsoYearList.size() == count
                                             ? p.contest.QsoYearList
                                             : QsoYears(p.contest.QsoSummaryList, p.clock.YearText);
  for (size_t i = 0; i < count; ++i) {
    last = SplitSummaryLine(p.contest.QsoSummaryList[i]);
    RescoreQso(p.contest, p.ref, years[i], last, static_cast<int>(i + 1), text);
    if (progress) progress(static_cast<int>(i + 1));
  }
  return text;
}

void RewriteLog(Program& p, QsoFields& last) {
  TextScreen& s = p.screen;
  SetWindow(s, area::kQsoRows);
  s.ClrScr();
  s.TextColor(role::kBodyText);
  GotoXY(s, area::kRewriteLabel);
  s.Write("Rewriting Log:      QSOs");
  const std::string text = RewriteLogContent(p, last, [&s](int i) {
    char count[16];
    (void)std::snprintf(count, sizeof count, "%4d", i);
    GotoXY(s, area::kRewriteCount);
    s.Write(count);
  });
  ReplaceFileDurably(LogFilePath(p.setup), text, LinkUse::kWriteThrough);
  NoteLogWritten(p);
  // The frequencies follow their QSOs: edited keys, deleted lines dropped.
  RewriteFrequencyFile(LogFilePath(p.setup), p.contest);
}

}  // namespace kolvarn
