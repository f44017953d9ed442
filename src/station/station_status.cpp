#include "station/station_status.h"

#include <array>
#include <cstdlib>

#include "station/station_event.h"

namespace kolvarn {
namespace {

constexpr std::string_view kMagic = "kolvarn";

bool IsControl(unsigned char b) { return b < 0x20 || b == 0x7F; }

std::string Escaped(std::string_view field) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : field) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b > 0x7E || c == '|' || c == '%') {
      out += '%';
      out += kHex[b >> 4];
      out += kHex[b & 0xF];
    } else {
      out += c;
    }
  }
  return out;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::string> Unescaped(std::string_view field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '%') {
      out += field[i];
      continue;
    }
    if (i + 2 >= field.size()) return std::nullopt;
    const int high = HexValue(field[i + 1]);
    const int low = HexValue(field[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  for (char c : out) {
    if (IsControl(static_cast<unsigned char>(c))) return std::nullopt;
  }
  return out;
}

std::optional<uint64_t> Number(std::string_view s, size_t max_digits) {
  if (s.empty() || s.size() > max_digits) return std::nullopt;
  uint64_t n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<uint64_t>(c - '0');
  }
  return n;
}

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

bool IsCall(std::string_view call) {
  if (call.empty() || call.size() > 12) return false;
  for (char c : call) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/';
    if (!ok) return false;
  }
  return true;
}

// "kolvarn 1": the program and the protocol the line speaks.
std::string Magic() { return std::string(kMagic) + " " + std::to_string(kStationProtocol); }

std::string Header(std::string_view kind) { return Magic() + "|" + std::string(kind); }

// The fields after the header of a line of this kind and field count; empty when it is none.
std::vector<std::string_view> Body(std::string_view text, std::string_view kind, size_t count) {
  if (text.size() > kMaxAnnouncementText) return {};
  std::vector<std::string_view> f = Fields(text);
  if (f.size() != count + 2 || f[0] != Magic() || f[1] != kind) return {};
  f.erase(f.begin(), f.begin() + 2);
  return f;
}

}  // namespace

int64_t UtcSecondsOf(const DateTime& t) {
  // Days from civil (H. Hinnant's algorithm).
  const int y = t.year - (t.month <= 2 ? 1 : 0);
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  const int mp = (t.month + 9) % 12;
  const int doy = (153 * mp + 2) / 5 + t.day - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const int64_t days = int64_t{era} * 146097 + doe - 719468;
  return days * 86400 + t.hour * 3600 + t.minute * 60 + t.second;
}

std::string EncodeStatus(const PcStatus& s) {
  std::string line = Header("ST");
  for (const std::string& field :
       {Escaped(s.Station), Escaped(s.Operator), std::to_string(s.Band), std::to_string(s.Mode),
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
  std::optional<std::string> station = Unescaped(f[0]);
  std::optional<std::string> op = Unescaped(f[1]);
  if (!station || !StationNameProblem(*station).empty() || !op || !IsCall(*op)) return std::nullopt;
  const std::optional<uint64_t> band = Number(f[2], 1);
  const std::optional<uint64_t> mode = Number(f[3], 1);
  const std::optional<uint64_t> hz = Number(f[4], 11);
  const std::optional<uint64_t> q10 = Number(f[6], 4);
  const std::optional<uint64_t> q60 = Number(f[7], 4);
  const std::optional<uint64_t> utc = Number(f[8], 11);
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

std::string CleanTalkText(std::string_view typed) {
  std::string out;
  for (char c : typed) {
    if (out.size() == kMaxTalkText) break;
    if (!IsControl(static_cast<unsigned char>(c))) out += c;
  }
  return out;
}

std::string EncodeTalk(const TalkMessage& t) {
  return Header("TK") + "|" + Escaped(t.From) + "|" + Escaped(t.To) + "|" + Escaped(CleanTalkText(t.Text));
}

std::optional<TalkMessage> DecodeTalk(std::string_view text) {
  const std::vector<std::string_view> f = Body(text, "TK", 3);
  if (f.empty()) return std::nullopt;
  std::optional<std::string> from = Unescaped(f[0]);
  std::optional<std::string> to = Unescaped(f[1]);
  std::optional<std::string> said = Unescaped(f[2]);
  if (!from || !StationNameProblem(*from).empty() || !to || !said) return std::nullopt;
  if (*to != "*" && !StationNameProblem(*to).empty()) return std::nullopt;
  if (said->empty() || said->size() > kMaxTalkText) return std::nullopt;
  return TalkMessage{std::move(*from), std::move(*to), std::move(*said)};
}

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

bool IsGone(const RosterEntry& pc, uint64_t now_us) { return now_us - pc.HeardUs > kGoneAfterUs; }

std::string RunningOn(const Roster& roster, int band, int mode, uint64_t now_us) {
  for (const RosterEntry& pc : roster) {
    if (!IsGone(pc, now_us) && pc.Status.Running && pc.Status.Band == band && pc.Status.Mode == mode) {
      return pc.Status.Station;
    }
  }
  return {};
}

std::vector<std::string> ClocksOff(const Roster& roster, uint64_t now_us) {
  std::vector<std::string> off;
  for (const RosterEntry& pc : roster) {
    if (!IsGone(pc, now_us) && std::llabs(pc.ClockOffsetS) > kClockToleranceS) off.push_back(pc.Status.Station);
  }
  return off;
}

}  // namespace kolvarn
