/*
 * Turns a journal event into its single '|'-separated line and reads such a line back. EncodeEvent
 * writes five header fields and then a tail chosen by the kind; DecodeEvent splits the line,
 * unescapes the fields, checks the header and hands the tail to ReadQso or to the target and
 * serial checks. Both directions share kKinds, the escaping pair and the "NAME-SEQ" id functions,
 * so a change of column order or kind name has to fit both. The encoder writes what it is given,
 * while the decoder checks and yields either a whole event or a problem text.
 */
#include "station/station_event.h"

#include <array>
#include <vector>

#include "platform/text.h"

namespace kolvarn {
namespace {

constexpr std::string_view kMagic = "kolvarn";

struct KindName {
  EventKind kind;
  std::string_view name;
};
// Looked up by value when encoding and by exact name when decoding. A new EventKind needs a row
// here: without one EncodeEvent writes no kind field, and the id, call and year all move one place
// to the left.
constexpr std::array<KindName, 5> kKinds = {{
    {EventKind::kQsoAdded, "QSO+"},
    {EventKind::kQsoEdited, "QSO="},
    {EventKind::kQsoDeleted, "QSO-"},
    {EventKind::kSerialReserved, "NR+"},
    {EventKind::kSerialVoided, "NR-"},
}};

bool IsNameCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || IsDigit(c) || c == '-' || c == '_';
}

// The QSO columns an event carries, in order; the score columns are the
// receiving log's to work out.
constexpr size_t kQsoFields = 11;

// Puts a '|' before each column, so the result can be appended straight to a header. The order
// must stay the one ReadQso indexes: Date is at +0, Band at +2, Call at +7 and FrequencyHz at +10.
void AppendQso(std::string& out, const Qso& q) {
  for (const std::string* text : {&q.Date, &q.Year}) out += '|' + EscapedField(*text);
  out += '|' + std::to_string(q.Band) + '|' + EscapedField(q.BandLabel);
  out += '|' + std::to_string(q.Mode) + '|' + EscapedField(q.ModeLabel);
  for (const std::string* text : {&q.Time, &q.Call, &q.Sent, &q.Rcvd}) out += '|' + EscapedField(*text);
  out += '|' + std::to_string(q.FrequencyHz);
}

// A text field of exactly `width` bytes (0: 1 to 11).
std::string CheckWidth(const std::string& text, size_t width, std::string_view what) {
  // Sizes are those of the unescaped text, so a code-page letter that travels as "%8E" counts as
  // one byte.
  if (width == 0 ? text.empty() || text.size() > 11 : text.size() != width) {
    return std::string(what) + " has the wrong width";
  }
  return {};
}

// `at` is where the QSO columns begin: 5 for an added QSO, 6 for an edited one, whose target id
// comes first. The exact count (16 or 17 fields in all) is tested before any indexing. On failure
// q may be partly filled, which is harmless because DecodeEvent then drops the whole event.
std::string ReadQso(const std::vector<std::string>& f, size_t at, Qso& q) {
  if (f.size() != at + kQsoFields) return "a QSO event needs " + std::to_string(kQsoFields) + " QSO fields";
  q.Date = f[at];
  q.Year = f[at + 1];
  const std::optional<uint64_t> band = FieldNumber(f[at + 2], 1);
  q.BandLabel = f[at + 3];
  const std::optional<uint64_t> mode = FieldNumber(f[at + 4], 1);
  q.ModeLabel = f[at + 5];
  q.Time = f[at + 6];
  q.Call = f[at + 7];
  q.Sent = f[at + 8];
  q.Rcvd = f[at + 9];
  const std::optional<uint64_t> frequency = FieldNumber(f[at + 10], 12);
  if (!band || *band < 1 || *band > 6) return "no band 1 to 6";
  if (!mode || *mode < 1 || *mode > 2) return "no mode 1 or 2";
  if (!frequency) return "the frequency is no number";
  q.Band = static_cast<int>(*band);
  q.Mode = static_cast<int>(*mode);
  q.FrequencyHz = *frequency;
  if (!FieldNumber(q.Year, 4) || q.Year.size() != 4) return "the year is not four digits";
  // The size test has to come first, since it makes index 2 and both substrings exist. With five
  // bytes in all, each side of the colon is two bytes long, so "9:05" fails on its size.
  if (q.Time.size() != 5 || q.Time[2] != ':' || !FieldNumber(q.Time.substr(0, 2), 2) || !FieldNumber(q.Time.substr(3), 2)) {
    return "the time is not HH:MM";
  }
  for (const std::string& problem :
       {CheckWidth(q.Date, 0, "the date"), CheckWidth(q.BandLabel, 3, "the band label"),
        CheckWidth(q.ModeLabel, 2, "the mode label"), CheckWidth(q.Call, 12, "the call"),
        CheckWidth(q.Sent, 4, "the sent exchange"), CheckWidth(q.Rcvd, 4, "the received exchange")}) {
    if (!problem.empty()) return problem;
  }
  // CheckWidth has already made the call 12 bytes, so index 0 exists. The call must start in the
  // first column; blanks may only follow.
  if (q.Call.find_first_not_of(' ') == std::string::npos || q.Call[0] == ' ') return "the call is blank";
  return {};
}

}  // namespace

std::string EscapedField(std::string_view field) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(field.size());
  for (char c : field) {
    // The cast matters where char is signed: byte 0x8E would be negative, pass for a control byte,
    // and index outside kHex. As unsigned it gives digits 8 and 14, hence "%8E".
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

namespace {
// Upper case only, as EscapedField writes it; "%7c" is therefore a broken escape.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

std::optional<std::string> UnescapedField(std::string_view field) {
  std::string out;
  out.reserve(field.size());
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '%') {
      out += field[i];
      continue;
    }
    // Two characters must follow the '%': in "a%4" the '%' is at 1, and 1 + 2 reaches the size 3,
    // so the field is refused.
    if (i + 2 >= field.size()) return std::nullopt;
    const int high = HexValue(field[i + 1]);
    const int low = HexValue(field[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  // Checked after decoding, so that a line feed written as "%0A" is caught as well as a raw one.
  for (char c : out) {
    if (IsControlCharacter(c)) return std::nullopt;
  }
  return out;
}

// The digit limit is also the guard against overflow: any 19 digits fit in 64 bits, and the
// callers here allow at most 18. Leading zeros are accepted, so "0012" gives 12.
std::optional<uint64_t> FieldNumber(std::string_view s, size_t max_digits) {
  if (s.empty() || s.size() > max_digits) return std::nullopt;
  uint64_t n = 0;
  for (char c : s) {
    if (!IsDigit(c)) return std::nullopt;
    n = n * 10 + static_cast<uint64_t>(c - '0');
  }
  return n;
}

std::string EventId(std::string_view station, uint64_t seq) { return std::string(station) + "-" + std::to_string(seq); }

std::string StationEvent::Id() const { return EventId(Station, Seq); }

bool SplitEventId(std::string_view id, std::string& station, uint64_t& seq) {
  // The last dash separates the number, because a name may contain dashes itself: "RUN-PC-12" is
  // PC "RUN-PC" and number 12. Both outputs stay untouched when the id is refused.
  const size_t dash = id.rfind('-');
  if (dash == std::string_view::npos) return false;
  const std::optional<uint64_t> n = FieldNumber(id.substr(dash + 1), 18);
  if (!n || *n == 0 || !StationNameProblem(id.substr(0, dash)).empty()) return false;
  station = std::string(id.substr(0, dash));
  seq = *n;
  return true;
}

std::string StationNameProblem(std::string_view name) {
  if (name.empty()) return "the PC name is empty";
  if (name.size() > kMaxStationName) return "the PC name is longer than 16 characters";
  for (char c : name) {
    if (!IsNameCharacter(c)) return "the PC name may hold only letters, digits, '-' and '_'";
  }
  return {};
}

// Deleting the QSO of event 4 as event 9 of RUN1 gives "kolvarn 1|QSO-|RUN1-9|DL1ABC|2001|RUN1-4".
// The target is written with the event's own station name, which DecodeEvent insists on.
std::string EncodeEvent(const StationEvent& e) {
  std::string out = std::string(kMagic) + ' ' + std::to_string(kStationProtocol);
  for (const KindName& k : kKinds) {
    if (k.kind == e.Kind) out += '|' + std::string(k.name);
  }
  out += '|' + EscapedField(e.Id()) + '|' + EscapedField(e.OwnCall) + '|' + EscapedField(e.Year);
  switch (e.Kind) {
    case EventKind::kQsoAdded:
      AppendQso(out, e.Entry);
      break;
    case EventKind::kQsoEdited:
      out += '|' + EventId(e.Station, e.Target);
      AppendQso(out, e.Entry);
      break;
    case EventKind::kQsoDeleted:
      out += '|' + EventId(e.Station, e.Target);
      break;
    case EventKind::kSerialReserved:
    case EventKind::kSerialVoided:
      out += '|' + EscapedField(e.Serial) + '|' + EscapedField(e.Band);
      break;
  }
  return out;
}

std::string ForeignEventProblem(const StationEvent& e, std::string_view own_call, std::string_view year) {
  if (e.OwnCall != own_call) return "is of another station (" + e.OwnCall + ")";
  if (e.Year != year) return "is of another contest (" + e.Year + ")";
  return {};
}

DecodedEvent DecodeEvent(std::string_view text) {
  DecodedEvent result;
  // The event is put into `result` only at the very end, so every failure returned through here
  // carries a problem and no event.
  const auto fail = [&result](std::string why) {
    result.Problem = std::move(why);
    return result;
  };
  if (text.size() > kMaxEventText) return fail("longer than " + std::to_string(kMaxEventText) + " bytes");
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (IsControlCharacter(c) || b > 0x7E) return fail("holds a byte that is not printable text");
  }
  std::vector<std::string> fields;
  size_t from = 0;
  // Splitting comes before unescaping, so a "%7C" inside a field cannot be mistaken for a
  // separator. At the last field `bar` is npos and substr clamps the huge length. At least one
  // field is pushed, so fields[0] exists below.
  for (;;) {
    const size_t bar = text.find('|', from);
    const std::optional<std::string> field = UnescapedField(text.substr(from, bar - from));
    if (!field) return fail("holds a broken escape or a control character");
    fields.push_back(*field);
    if (bar == std::string_view::npos) break;
    from = bar + 1;
  }
  const std::string version = std::string(kMagic) + ' ';
  // The program name is tested apart from the number, so "kolvarn 2" is reported as another
  // protocol version and not as a foreign line.
  if (!fields[0].starts_with(version)) return fail("is no kolvarn event");
  if (fields[0] != version + std::to_string(kStationProtocol)) {
    return fail("is of another protocol version (" + fields[0].substr(version.size(), 8) + ")");
  }
  if (fields.size() < 5) return fail("has too few fields");
  StationEvent e;
  bool known = false;
  for (const KindName& k : kKinds) {
    if (fields[1] == k.name) {
      e.Kind = k.kind;
      known = true;
    }
  }
  if (!known) return fail("is of an unknown kind");
  if (!SplitEventId(fields[2], e.Station, e.Seq)) return fail("has no valid id");
  e.OwnCall = fields[3];
  e.Year = fields[4];
  if (e.OwnCall.empty() || e.OwnCall.size() > 12) return fail("has no valid station call");
  if (e.Year.size() != 4 || !FieldNumber(e.Year, 4)) return fail("has no valid contest year");
  // Stores the target in e and requires its PC to be the event's writer: an event of RUN1 cannot
  // edit or delete "RUN2-4".
  const auto read_target = [&](size_t at) {
    std::string station;
    return at < fields.size() && SplitEventId(fields[at], station, e.Target) && station == e.Station;
  };
  std::string problem;
  switch (e.Kind) {
    case EventKind::kQsoAdded:
      problem = ReadQso(fields, 5, e.Entry);
      break;
    case EventKind::kQsoEdited:
      problem = !read_target(5) ? "names no QSO of its own PC" : ReadQso(fields, 6, e.Entry);
      break;
    case EventKind::kQsoDeleted:
      if (!read_target(5)) problem = "names no QSO of its own PC";
      if (fields.size() != 6) problem = "has the wrong number of fields";
      break;
    case EventKind::kSerialReserved:
    case EventKind::kSerialVoided:
      if (fields.size() != 7) {
        problem = "has the wrong number of fields";
      } else {
        e.Serial = fields[5];
        e.Band = fields[6];
        if (e.Serial.empty() || e.Serial.size() > 4 || !FieldNumber(e.Serial, 4)) problem = "has no valid serial number";
        if (e.Band.size() > 3) problem = "has no valid sequence";
      }
      break;
  }
  if (!problem.empty()) return fail(problem);
  result.Event = std::move(e);
  return result;
}

}  // namespace kolvarn
