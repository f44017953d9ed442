/*
 * Encodes and checks the status and talk lines the PCs exchange, and answers questions about the
 * roster built from them. Both decoders go through Body, which tests length, header, kind and
 * field count before any field is looked at. NoteStatus turns a decoded status into a roster row
 * stamped with our time and the clock difference; RunningOn and ClocksOff then read those rows,
 * passing over PCs that IsGone reports.
 */
#include "station/station_status.h"

#include <array>
#include <cstdlib>

#include "platform/text.h"
#include "station/station_event.h"

namespace kolvarn {
namespace {

constexpr std::string_view kMagic = "kolvarn";

// The views point into `text`, which must outlive them. A trailing '|' yields a final empty field.
std::vector<std::string_view> Fields(std::string_view text) {
  std::vector<std::string_view> fields;
  size_t from = 0;
  for (;;) {
    const size_t bar = text.find('|', from);
    fields.push_back(text.substr(from, bar == std::string_view::npos ? std::string_view::npos : bar - from));
    if (bar == std::string_view::npos) return fields;
    from = bar + 1;
  }
}

// "kolvarn 1": the program and the protocol the line speaks.
std::string Magic() { return std::string(kMagic) + " " + std::to_string(kStationProtocol); }

std::string Header(std::string_view kind) { return Magic() + "|" + std::string(kind); }

// The fields after the header of a line of this kind and field count; empty when it is none.
std::vector<std::string_view> Body(std::string_view text, std::string_view kind, size_t count) {
  if (text.size() > kMaxAnnouncementText) return {};
  std::vector<std::string_view> f = Fields(text);
  // An exact count is required, so a status line has 11 fields: two of header and nine of body. An
  // empty result can stand for failure because the callers ask for 9 or 3 fields.
  if (f.size() != count + 2 || f[0] != Magic() || f[1] != kind) return {};
  f.erase(f.begin(), f.begin() + 2);
  return f;
}

}  // namespace

int64_t UtcSecondsOf(const DateTime& t) {
  // Days from civil (H. Hinnant's algorithm).
  const int y = t.year - (t.month <= 2 ? 1 : 0);
  // Division truncates toward zero, so negative years are shifted by 399 first to land in the era
  // below.
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  // Months count from March (0) to February (11), which puts the leap day at the end of the year.
  const int mp = (t.month + 9) % 12;
  const int doy = (153 * mp + 2) / 5 + t.day - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 1970-01-01 gives y 1969, era 4, yoe 369, doy 306 and doe 135080; 584388 + 135080 - 719468 is
  // day 0.
  const int64_t days = int64_t{era} * 146097 + doe - 719468;
  return days * 86400 + t.hour * 3600 + t.minute * 60 + t.second;
}

std::string EncodeStatus(const PcStatus& s) {
  std::string line = Header("ST");
  for (const std::string& field :
       {EscapedField(s.Station), EscapedField(s.Operator), std::to_string(s.Band), std::to_string(s.Mode),
        std::to_string(s.FrequencyHz), std::string(s.Running ? "1" : "0"), std::to_string(s.Qsos10),
        std::to_string(s.Qsos60), std::to_string(s.UtcSeconds)}) {
    line += '|';
    line += field;
  }
  return line;
}

std::optional<PcStatus> DecodeStatus(std::string_view text) {
  const std::vector<std::string_view> f = Body(text, "ST", 9);
  if (f.empty()) return std::nullopt;
  PcStatus s;
  std::optional<std::string> station = UnescapedField(f[0]);
  std::optional<std::string> op = UnescapedField(f[1]);
  if (!station || !StationNameProblem(*station).empty() || !op || !IsCallText(*op)) return std::nullopt;
  const std::optional<uint64_t> band = FieldNumber(f[2], 1);
  const std::optional<uint64_t> mode = FieldNumber(f[3], 1);
  const std::optional<uint64_t> hz = FieldNumber(f[4], 11);
  const std::optional<uint64_t> q10 = FieldNumber(f[6], 4);
  const std::optional<uint64_t> q60 = FieldNumber(f[7], 4);
  const std::optional<uint64_t> utc = FieldNumber(f[8], 11);
  // Band 0 is accepted here, unlike in a QSO event. All ranges are settled before the values are
  // narrowed to int.
  if (!band || *band > 6 || !mode || *mode < 1 || *mode > 2 || !hz || !q10 || !q60 || !utc) return std::nullopt;
  if (f[5] != "0" && f[5] != "1") return std::nullopt;
  s.Station = std::move(*station);
  s.Operator = std::move(*op);
  s.Band = static_cast<int>(*band);
  s.Mode = static_cast<int>(*mode);
  s.FrequencyHz = *hz;
  s.Running = f[5] == "1";
  s.Qsos10 = static_cast<int>(*q10);
  s.Qsos60 = static_cast<int>(*q60);
  s.UtcSeconds = static_cast<int64_t>(*utc);
  return s;
}

// Control characters are dropped before they count, so they use up none of the 60 bytes.
std::string CleanTalkText(std::string_view typed) {
  std::string out;
  for (char c : typed) {
    if (out.size() == kMaxTalkText) break;
    if (!IsControlCharacter(c)) out += c;
  }
  return out;
}

// The text is cut before escaping, so the limit applies to what is read. Even 60 bytes of %XX are
// 180 characters, which with two 16-character names still fits kMaxAnnouncementText.
std::string EncodeTalk(const TalkMessage& t) {
  return Header("TK") + "|" + EscapedField(t.From) + "|" + EscapedField(t.To) + "|" + EscapedField(CleanTalkText(t.Text));
}

std::optional<TalkMessage> DecodeTalk(std::string_view text) {
  const std::vector<std::string_view> f = Body(text, "TK", 3);
  if (f.empty()) return std::nullopt;
  std::optional<std::string> from = UnescapedField(f[0]);
  std::optional<std::string> to = UnescapedField(f[1]);
  std::optional<std::string> said = UnescapedField(f[2]);
  if (!from || !StationNameProblem(*from).empty() || !to || !said) return std::nullopt;
  if (*to != "*" && !StationNameProblem(*to).empty()) return std::nullopt;
  if (said->empty() || said->size() > kMaxTalkText) return std::nullopt;
  return TalkMessage{std::move(*from), std::move(*to), std::move(*said)};
}

// A known PC's row is replaced in place, which keeps the roster's order. The offset is positive
// when the other clock is ahead: 1005 there against 1000 here gives 5.
void NoteStatus(Roster& roster, const PcStatus& status, uint64_t now_us, int64_t our_utc, std::string_view us) {
  if (status.Station == us) return;
  RosterEntry entry{status, now_us, status.UtcSeconds - our_utc};
  for (RosterEntry& pc : roster) {
    if (pc.Status.Station == status.Station) {
      pc = std::move(entry);
      return;
    }
  }
  roster.push_back(std::move(entry));
}

// The subtraction is unsigned, so now_us must not lie before HeardUs. Exactly ten seconds is not
// yet gone.
bool IsGone(const RosterEntry& pc, uint64_t now_us) { return now_us - pc.HeardUs > kGoneAfterUs; }

std::string RunningOn(const Roster& roster, int band, int mode, uint64_t now_us) {
  for (const RosterEntry& pc : roster) {
    if (!IsGone(pc, now_us) && pc.Status.Running && pc.Status.Band == band && pc.Status.Mode == mode) {
      return pc.Status.Station;
    }
  }
  return {};
}

// Fast and slow clocks count alike: 2 seconds either way is tolerated, 3 is listed.
std::vector<std::string> ClocksOff(const Roster& roster, uint64_t now_us) {
  std::vector<std::string> off;
  for (const RosterEntry& pc : roster) {
    if (!IsGone(pc, now_us) && std::llabs(pc.ClockOffsetS) > kClockToleranceS) off.push_back(pc.Status.Station);
  }
  return off;
}

}  // namespace kolvarn
