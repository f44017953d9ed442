#include "logfile/replay.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "logfile/frequency_file.h"
#include "logfile/log_format.h"
#include "logfile/qso_log.h"
#include "rules/scoring.h"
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

ReplayRecords ReplayRecordsOf(Program& p) { return ReplayRecords{p.contest, p.ref, p.setup, p.clock, p.op}; }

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

std::optional<Qso> ParseQsoLine(std::string_view line, const Qso& before) {
  Qso q;
  q.Date = before.Date;
  q.Year = before.Year;
  std::string_view s = line;
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  // The date is the line's first word, as every line the program writes begins
  // with "MAR.17.2001". Taking 11 characters of a shorter word (a date typed
  // without its year, a mark added by hand) would reach into the next fields
  // and shift them in the rebuilt line on the next start; a word with a ':'
  // (reaching into the time) would make that line no QSO line, so it is no date.
  if (!s.empty() && s.front() >= 'A' && s.front() <= 'S') {
    const std::string_view word = s.substr(0, std::min<size_t>(s.find_first_of(" \t"), 11));
    if (word.find(':') == std::string_view::npos) q.Date = Padded(word, 11);
  }
  SkipField(s);
  // A line without a band where the band stands is no QSO (a remark, garbage).
  q.Band = KnownBandFromLabel(s.substr(0, 3));
  if (q.Band == 0) return std::nullopt;
  q.BandLabel = std::string(PaddedBandLabel(q.Band));
  SkipField(s);
  q.Mode = !s.empty() && s.front() == 'S' ? kSsb : kCw;
  q.ModeLabel = std::string(ModeLabel(q.Mode));
  SkipField(s);
  if (s.size() < 5) return std::nullopt;
  q.Time = std::string(s.substr(0, 2)) + ":" + std::string(s.substr(3, 2));
  SkipField(s);
  if (s.size() < 12) return std::nullopt;
  q.Call = Padded(CutAtBlank(s.substr(0, 12)), 12);
  // An exchange missing because the line ends there (a torn write, columns cleared
  // by hand) is written as "?", as the editor writes a blank one: left blank, the
  // rebuilt line would give its place to the next field on the next start.
  SkipField(s);
  SkipField(s);
  q.Sent = Padded(s.empty() ? kMissingExchange : s.substr(0, 4), 4);
  SkipField(s);
  SkipField(s);
  q.Rcvd = Padded(s.empty() ? kMissingExchange : s.substr(0, 4), 4);
  if (q.Rcvd[3] == '?') q.Rcvd[3] = ' ';
  const std::string& date = q.Date;
  // The year goes with the day: the WRITELOG date prompt then offers the date
  // of the last QSO, and a later rewrite dates the lines in that year, not in
  // the built-in 2001.
  if (date.size() >= 11 && date[6] == '.' && IsDigit(date[7]) && IsDigit(date[8]) && IsDigit(date[9]) &&
      IsDigit(date[10]))
    q.Year = date.substr(7, 4);
  return q;
}

namespace {

// What start-up takes from the last QSO of the old log, all in one place.
// `last_sent` is the last sent exchange that was there (empty when none was).
void TakeStartUpFromLastQso(const ReplayRecords& r, const Qso* last, const std::string& last_sent) {
  if (last != nullptr) {
    r.setup.Band = static_cast<uint8_t>(last->Band);
    r.setup.Mode = static_cast<uint8_t>(last->Mode);
    r.clock.DateText = last->Day();
    r.clock.YearText = last->Year;
    r.clock.HourText = last->Hour();
    r.clock.MinuteText = last->Minute();
    r.contest.WorkedColumn = static_cast<uint8_t>(WorkedColumnOf(last->Band, last->Mode));
    r.op.LastCall = CutAtBlank(last->Call);
  } else {
    r.op.LastCall = CutAtBlank(r.op.LastCall);
  }

  if (last_sent.empty()) {
    r.setup.SentNumber = r.op.LastSent;
  } else {
    r.setup.SentNumber = last_sent;
    r.op.LastSent = last_sent;
    if (IsDigit(last_sent[0])) {
      unsigned value = 0;
      for (char c : last_sent) {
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
}

}  // namespace

ReplayResult ReplayLogContent(const ReplayRecords& r, std::string_view old_log,
                              std::string& new_lines,
                              const std::function<void(const ReplayResult&)>& after_each_line) {
  ReplayResult result;
  r.op.LastSent = r.setup.SentNumber;
  Qso last;
  last.Date = Padded(r.clock.DateText + "." + r.clock.YearText, 11);
  last.Year = r.clock.YearText;
  bool any = false;
  std::string last_sent;  // the next serial follows the last line that had a sent exchange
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
    std::optional<Qso> qso = IsQsoLine(line) ? ParseQsoLine(line, last) : std::nullopt;
    if (qso) {
      ScoreLoggedQso(r.contest, r.ref, AnalyseReplayedCall(r.ref, CutAtBlank(qso->Call)), *qso);
      new_lines += FormatLogLine(*qso);
      new_lines += "\r\n";
      ListQso(r.contest, *qso);
      result.Keys.push_back(KeyedQso{qso->Band, QsoFrequencyKey(*qso)});
      ++result.QsosReplayed;
      const std::string sent = CutAtBlank(qso->Sent);
      if (sent != kMissingExchange) last_sent = sent;
      last = std::move(*qso);
      any = true;
    }
    if (after_each_line) after_each_line(result);
  }
  TakeStartUpFromLastQso(r, any ? &last : nullptr, last_sent);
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
  ReplayResult result =
      ReplayLogContent(ReplayRecordsOf(p), old_log, new_log_lines, [&](const ReplayResult& so_far) {
        ++keys_to_drop;
        const uint64_t now = timer.NowUs();
        if (drawn_at && now - *drawn_at < kCounterIntervalUs) return;
        drawn_at = now;
        char count[16];
        (void)std::snprintf(count, sizeof count, "%4d", so_far.QsosReplayed);
        GotoXY(s, kWindowHome);
        s.Write(count);
        drop_typed_keys();
      });
  drop_typed_keys();
  s.ClrScr();
  return result;
}

}  // namespace kolvarn
