#include "logfile/replay.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "logfile/log_format.h"
#include "platform/text.h"
#include "rules/call_analysis.h"
#include "rules/bands.h"
#include "screen/screen_kit.h"

namespace kolvarn {

namespace {

constexpr size_t kReplayLineMax = 78;
constexpr std::string_view kMissingExchange = "?";

void SkipField(std::string_view& s) {
  while (!s.empty() && s.front() != ' ') s.remove_prefix(1);
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
}

std::string CutAtBlank(std::string_view text) {
  return std::string(text.substr(0, std::min(text.find(' '), text.size())));
}

uint16_t EntityOfAreaDigit(char d) {
  switch (d) {
    case '0':
    case '7':
    case '8':
    case '9':
      return 4;
    case '2':
      return 5;
    default:
      return 6;
  }
}

}  // namespace

ReplayRecords ReplayRecordsOf(Program& p) {
  return ReplayRecords{p.contest, p.ref, p.setup, p.clock, p.entry, p.op};
}

bool IsQsoLine(std::string_view line) {
  if (line.size() <= 55) return false;
  const size_t colon = line.find(':');
  if (colon == std::string_view::npos || colon + 1 < 21) return false;
  return line.find("score") == std::string_view::npos;
}

CallAnalysis AnalyseReplayedCall(const ReferenceTables& ref, std::string_view call) {
  CallAnalysis a;
  const std::string key = ExtractDxccKey(call, 12);
  if (IsHomeKey(key)) {
    a.IsHome = true;
    if (key.size() >= 2 && key[0] == 'R' && key[1] == '1') {
      const char third = key.size() >= 3 ? key[2] : ' ';
      a.EntityIndex = third == 'A' ? 1 : third == 'F' ? 2 : third == 'M' ? 3 : 6;
    } else {
      char digit = 0;
      for (size_t i = 1; i < key.size(); ++i)
        if (IsDigit(key[i])) digit = key[i];
      a.EntityIndex = EntityOfAreaDigit(digit);
    }
  } else {
    a.EntityIndex = LookupEntity(ref, key);
  }
  return a;
}

bool ScoreLoggedAgain(ContestState& contest, const ReferenceTables& ref, int band, int mode,
                      int worked_column, std::string_view call, std::string& rcvd,
                      QsoScoreColumns& columns) {
  const std::string oblast =
      !rcvd.empty() && IsLetter(rcvd[0]) ? Padded(rcvd.substr(0, 2), 2) : std::string("  ");
  columns = QsoScoreColumns{};
  const int b = std::clamp(band, 1, kBandCount);
  BandCounters& on_band = contest.BandScore[static_cast<size_t>(b)];
  BandCounters& total = contest.BandScore[7];
  if (mode == kSsb) {
    ++on_band.QsosSsb;
    ++total.QsosSsb;
  } else {
    ++on_band.QsosCw;
    ++total.QsosCw;
  }
  const std::string trimmed = CutAtBlank(call);
  const CallAnalysis analysis = AnalyseReplayedCall(ref, trimmed);
  const bool dupe = CheckAndMarkWorked(contest, call, worked_column);
  if (!dupe && analysis.EntityIndex != 0) {
    const CallAnalysis saved = contest.Analysis;
    contest.Analysis.EntityIndex = analysis.EntityIndex;
    contest.Analysis.IsHome = analysis.IsHome;
    ScoreQso(contest, ref, b, oblast, columns, rcvd);
    contest.Analysis = saved;
  }
  columns.DxccLabel = Padded(columns.DxccLabel, 4);
  return dupe;
}

bool ParseQsoLine(const ReplayRecords& r, std::string_view line, std::string& date) {
  std::string_view s = line;
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  // The date is the line's first word, as every line the program writes begins
  // with "MAR.17.2001". Taking 11 characters of a shorter word (a date typed
  // without its year, a mark added by hand) would reach into the next fields
  // and shift them in the rebuilt line on the next start; a word with a ':'
  // (reaching into the time) would make that line no QSO line, so it is no date.
  if (!s.empty() && s.front() >= 'A' && s.front() <= 'S') {
    const std::string_view word = s.substr(0, std::min<size_t>(s.find_first_of(" \t"), 11));
    if (word.find(':') == std::string_view::npos) date = Padded(word, 11);
  }
  SkipField(s);
  r.setup.Band = static_cast<uint8_t>(BandFromLabel(s.substr(0, 3)));
  SkipField(s);
  r.setup.Mode = !s.empty() && s.front() == 'S' ? kSsb : kCw;
  SkipField(s);
  if (s.size() >= 5) {
    r.clock.HourText = std::string(s.substr(0, 2));
    r.clock.MinuteText = std::string(s.substr(3, 2));
  }
  SkipField(s);
  if (s.size() < 12) return false;
  r.entry.Call = Padded(CutAtBlank(s.substr(0, 12)), 12);
  // An exchange missing because the line ends there (a torn write, columns cleared
  // by hand) is written as "?", as the editor writes a blank one: left blank, the
  // rebuilt line would give its place to the next field on the next start.
  SkipField(s);
  SkipField(s);
  r.setup.SentNumber = s.empty() ? std::string(kMissingExchange) : std::string(s.substr(0, 4));
  SkipField(s);
  SkipField(s);
  r.entry.Rcvd = Padded(s.empty() ? kMissingExchange : s.substr(0, 4), 4);
  if (r.entry.Rcvd[3] == '?') r.entry.Rcvd[3] = ' ';
  return true;
}

void ReplayQso(const ReplayRecords& r, std::string_view date, std::string& new_lines) {
  ContestState& contest = r.contest;
  r.entry.Call = Padded(r.entry.Call, 12);
  r.entry.Rcvd = Padded(r.entry.Rcvd, 4);
  const int band = r.setup.Band;
  const int mode = r.setup.Mode;
  contest.WorkedColumn = static_cast<uint8_t>(WorkedColumnOf(band, mode));
  QsoScoreColumns columns;
  r.entry.IsDupe = ScoreLoggedAgain(contest, r.ref, band, mode, contest.WorkedColumn,
                                    r.entry.Call, r.entry.Rcvd, columns);

  const std::string date11 = Padded(date, 11);
  r.clock.DateText = date11.substr(0, 6);
  // The year goes with the day: the WRITELOG date prompt then offers the date
  // of the last QSO, and a later rewrite dates the lines in that year, not in
  // the built-in 2001.
  if (date11[6] == '.' && IsDigit(date11[7]) && IsDigit(date11[8]) && IsDigit(date11[9]) &&
      IsDigit(date11[10]))
    r.clock.YearText = date11.substr(7, 4);
  const std::string sent = Padded(r.setup.SentNumber, 4);
  QsoLineFields f;
  f.date_text = r.clock.DateText;
  f.year_text = r.clock.YearText;
  f.band = band;
  f.mode = mode;
  f.hour_text = r.clock.HourText;
  f.minute_text = r.clock.MinuteText;
  f.call = r.entry.Call;
  f.sent = sent;
  f.rcvd = r.entry.Rcvd;
  f.dxcc = columns.DxccLabel;
  f.oblast = columns.OblastColumn;
  f.points = columns.PointsText;
  std::string line = BuildQsoLine(f);
  line.replace(0, std::min<size_t>(11, line.size()), date11);
  new_lines += line;
  new_lines += "\r\n";
  AddSummaryLine(contest, BuildSummaryLine(f), f.year_text);
}

ReplayResult ReplayLogContent(const ReplayRecords& r, std::string_view old_log,
                              std::string& new_lines,
                              const std::function<void()>& after_each_line) {
  ReplayResult result;
  r.op.LastSent = r.setup.SentNumber;
  r.setup.SentNumber.clear();
  std::string date = Padded(r.clock.DateText + "." + r.clock.YearText, 11);
  new_lines.reserve(new_lines.size() + old_log.size());

  std::string_view rest = old_log;
  while (!rest.empty()) {
    size_t end = rest.find_first_of("\r\n");
    std::string_view line = rest.substr(0, std::min(end, rest.size()));
    if (end == std::string_view::npos) {
      rest = {};
    } else {
      if (rest[end] == '\r' && end + 1 < rest.size() && rest[end + 1] == '\n') ++end;
      rest.remove_prefix(end + 1);
    }
    line = line.substr(0, std::min(line.size(), kReplayLineMax));
    ++result.LinesRead;
    const std::string sent_before = r.setup.SentNumber;
    if (IsQsoLine(line) && ParseQsoLine(r, line, date)) {
      ReplayQso(r, date, new_lines);
      ++result.QsosReplayed;
      // The next serial follows the last line that had a sent exchange.
      if (CutAtBlank(r.setup.SentNumber) == kMissingExchange) r.setup.SentNumber = sent_before;
    }
    if (after_each_line) after_each_line();
  }

  if (!r.entry.Call.empty()) r.op.LastCall = r.entry.Call;
  r.op.LastCall = CutAtBlank(r.op.LastCall);

  if (r.setup.SentNumber.empty()) {
    r.setup.SentNumber = r.op.LastSent;
  } else {
    r.setup.SentNumber = CutAtBlank(r.setup.SentNumber);
    r.op.LastSent = r.setup.SentNumber;
    if (!r.setup.SentNumber.empty() && IsDigit(r.setup.SentNumber[0])) {
      unsigned value = 0;
      for (char c : r.setup.SentNumber) {
        if (!IsDigit(c)) break;
        value = value * 10 + static_cast<unsigned>(c - '0');
      }
      // Stops at 9999 as the operating keys do: the sent column holds four characters.
      if (value < 9999) ++value;
      r.op.SentSerial = static_cast<uint16_t>(value);
      char text[16];
      (void)std::snprintf(text, sizeof text, "%03u", value);
      r.setup.SentNumber = text;
    }
  }

  if (!r.clock.HourText.empty()) {
    r.op.LastHourText = r.clock.HourText;
  } else if (r.setup.LoggingMode == kWritelog) {
    r.op.LastHourText = "12";
  }
  r.op.LastMinuteText = r.clock.MinuteText.empty() ? std::string("00") : r.clock.MinuteText;
  return result;
}

ReplayResult ReplayLog(Program& p, std::string_view old_log, std::string& new_log_lines) {
  TextScreen& s = p.screen;
  SetWindow(s, area::kReplayLabel);
  GotoXY(s, kWindowHome);
  s.Write("Reading log:      QSOs");
  SetWindow(s, area::kReplayCount);
  GotoXY(s, kWindowHome);
  Keyboard& keys = p.platform.keyboard;
  Timer& timer = p.platform.timer;
  // The counter is drawn at a bounded rate, not once per QSO: each drawing
  // reaches the terminal at the next key poll, thousands of small writes for
  // a long log (slow over ssh). Keys typed meanwhile are still dropped, as
  // many as QSOs were read.
  constexpr uint64_t kCounterIntervalUs = 50000;
  std::optional<uint64_t> drawn_at;
  size_t keys_to_drop = 0;
  const auto drop_typed_keys = [&] {
    for (; keys_to_drop > 0 && keys.KeyPressed(); --keys_to_drop) keys.NextKey();
  };
  const ReplayResult result =
      ReplayLogContent(ReplayRecordsOf(p), old_log, new_log_lines, [&] {
        ++keys_to_drop;
        const uint64_t now = timer.NowUs();
        if (drawn_at && now - *drawn_at < kCounterIntervalUs) return;
        drawn_at = now;
        char count[16];
        (void)std::snprintf(count, sizeof count, "%4zu", p.contest.QsoSummaryList.size());
        GotoXY(s, kWindowHome);
        s.Write(count);
        drop_typed_keys();
      });
  drop_typed_keys();
  s.ClrScr();
  return result;
}

}  // namespace kolvarn
