/*
 * Builds the complete text of a Cabrillo or ADIF file from an ExportLog, in memory only. Both
 * formatters look the entry up in one category table, which decides the category tags, the
 * operator and how transmitters are treated, and then add one line or record per QSO. Text from
 * the log passes through AppendCabrilloText or AppendAdifText on its way out; each replaces an
 * unwanted byte by a single '?', so field lengths and columns worked out from the original text
 * still hold. AdifField and FormatAdifRecord make single pieces with the same helpers.
 */
#include "logfile/export_formats.h"

#include <algorithm>
#include <array>
#include <optional>

#include "logfile/text_columns.h"
#include "platform/text.h"

namespace kolvarn {

namespace {

// One entry category and the Cabrillo values it stands for. An empty value means that
// FormatCabrillo leaves the tag out, as with the power of a check log.
struct CategoryRow {
  std::string_view Entry;
  std::string_view Operator;
  std::string_view Band;
  std::string_view Mode;
  std::string_view Power;
  std::string_view Transmitter;
};

// The program's entry categories. Without "-LP" an entry is not restricted in
// power, which Cabrillo calls HIGH. A check log and a listener claim no power.
// The logger keys one transmitter from one PC, so every station's log is that
// of ONE transmitter; a listener's is SWL.
constexpr std::array<CategoryRow, 15> kCategories = {{
    {"SOMB-CW", "SINGLE-OP", "ALL", "CW", "HIGH", "ONE"},
    {"SOMB-SB", "SINGLE-OP", "ALL", "SSB", "HIGH", "ONE"},
    {"SOMB-MIX", "SINGLE-OP", "ALL", "MIXED", "HIGH", "ONE"},
    {"SOMB-CW-LP", "SINGLE-OP", "ALL", "CW", "LOW", "ONE"},
    {"SOMB-SB-LP", "SINGLE-OP", "ALL", "SSB", "LOW", "ONE"},
    {"SOMB-MIX-LP", "SINGLE-OP", "ALL", "MIXED", "LOW", "ONE"},
    {"SOSB-1.8", "SINGLE-OP", "160M", "MIXED", "HIGH", "ONE"},
    {"SOSB-3.5", "SINGLE-OP", "80M", "MIXED", "HIGH", "ONE"},
    {"SOSB-7", "SINGLE-OP", "40M", "MIXED", "HIGH", "ONE"},
    {"SOSB-14", "SINGLE-OP", "20M", "MIXED", "HIGH", "ONE"},
    {"SOSB-21", "SINGLE-OP", "15M", "MIXED", "HIGH", "ONE"},
    {"SOSB-28", "SINGLE-OP", "10M", "MIXED", "HIGH", "ONE"},
    {"MOMB", "MULTI-OP", "ALL", "MIXED", "HIGH", "ONE"},
    {"CHECK LOG", "CHECKLOG", "ALL", "MIXED", "", "ONE"},
    {"SWL", "SINGLE-OP", "ALL", "MIXED", "", "SWL"},
}};

// Both tables are indexed by the band number 1..6; place 0 is a filler. BandEdgeKhz and AdifBand
// check the range before they index.
constexpr std::array<int, 7> kBandEdgeKhz = {0, 1800, 3500, 7000, 14000, 21000, 28000};
constexpr std::array<std::string_view, 7> kAdifBands = {"", "160M", "80M", "40M",
                                                        "20M", "15M", "10M"};

// A control character from the log (an Esc typed into the head with an editor)
// would act on the terminal of whoever looks at the file: it goes out as '?'.
void AppendCabrilloText(std::string& out, std::string_view text) {
  for (const char c : text) out += IsControlCharacter(c) ? '?' : c;
}

// The template's numeric columns ("nnn") hold their digits at the right: " 59".
void AppendRightAligned(std::string& out, std::string_view text, size_t width) {
  // Text wider than its column is not cut: it pushes the rest of the line to the right. The same
  // holds for AppendCabrilloPadded.
  if (text.size() < width) out.append(width - text.size(), ' ');
  AppendCabrilloText(out, text);
}

void AppendCabrilloPadded(std::string& out, std::string_view text, size_t width) {
  AppendCabrilloText(out, text);
  if (text.size() < width) out.append(width - text.size(), ' ');
}

void AppendTag(std::string& out, std::string_view tag, std::string_view value) {
  out += tag;
  out += ": ";
  AppendCabrilloText(out, value);
  out += kCrLf;
}

// The digits are collected from the last to the first and written out in reverse: 7 with width 2
// stores '7', '0' and gives "07". The loop runs once even for 0. The value must not be negative
// and the width must not exceed the 12 places of the buffer; a number longer than width is written
// in full.
void AppendDigits(std::string& out, int value, int width) {
  char digits[12];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0 && n < 11);
  while (n < width) digits[n++] = '0';
  while (n > 0) out += digits[--n];
}

// March 17, 2001 becomes "2001-03-17" for Cabrillo and "20010317" for ADIF.
std::string IsoDate(const ExportQso& qso, bool dashes) {
  std::string text;
  AppendDigits(text, qso.Year(), 4);
  if (dashes) text += '-';
  AppendDigits(text, qso.Month(), 2);
  if (dashes) text += '-';
  AppendDigits(text, qso.Day(), 2);
  return text;
}

// ADIF's text fields are printable ASCII; anything else goes out as '?'
// (and is warned about before), never as bytes a logbook would misread.
void AppendAdifText(std::string& out, std::string_view text) {
  for (const char c : text) out += c >= 32 && c <= 126 ? c : '?';
}

// The length before '>' counts the value's bytes, and a reader takes exactly that many: BAND with
// 20M gives "<BAND:3>20M ". The closing blank is outside the count and only separates the fields.
void AppendAdifField(std::string& out, std::string_view name, std::string_view value) {
  out += '<';
  out += name;
  out += ':';
  AppendDigits(out, static_cast<int>(value.size()), 1);
  out += '>';
  AppendAdifText(out, value);
  out += ' ';
}

// Hour and minute texts are two digits in every line the program writes.
char Digit(const std::string& text, size_t i) { return i < text.size() ? text[i] : '0'; }

bool AllDigits(std::string_view s) {
  // Without this test an empty text would count as a number.
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

std::string_view WithoutLeadingZeros(std::string_view digits) {
  while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
  // The last digit stays, so "007" becomes "7" and "000" becomes "0" rather than an empty value.
  return digits;
}

// A serial number goes into the integer field, anything else (an oblast code)
// into the string field; an empty exchange into neither.
void AppendExchange(std::string& out, std::string_view number_field, std::string_view string_field,
                    std::string_view exchange) {
  if (exchange.empty()) return;
  if (AllDigits(exchange)) {
    AppendAdifField(out, number_field, WithoutLeadingZeros(exchange));
  } else {
    AppendAdifField(out, string_field, exchange);
  }
}

// MHz with the decimals the frequency has, at least three: "7.025", "14.1955".
std::string AdifFrequency(uint64_t hz) {
  // 14195500 Hz splits into "14." and 195500, and dropping zeros at the end gives "14.1955". For
  // 7025000 Hz the remainder 25000 must first be filled up to "025000", or the result would read
  // 7.25 instead of "7.025".
  std::string text = std::to_string(hz / 1000000) + ".";
  std::string decimals = std::to_string(hz % 1000000);
  decimals.insert(0, 6 - decimals.size(), '0');
  while (decimals.size() > 3 && decimals.back() == '0') decimals.pop_back();
  return text + decimals;
}

// The caller passes multi_op and swl in, so that a whole log needs just one category lookup.
void AppendAdifRecord(std::string& out, const ExportQso& qso, const ExportHead& head,
                      bool multi_op, bool swl) {
  AppendAdifField(out, "CALL", qso.Call());
  AppendAdifField(out, "QSO_DATE", IsoDate(qso, false));
  // Four characters without a terminating zero, hence the explicit length of the view below. Digit
  // puts '0' where an hour or minute text is too short.
  const char time_on[4] = {Digit(qso.Hour(), 0), Digit(qso.Hour(), 1), Digit(qso.Minute(), 0),
                           Digit(qso.Minute(), 1)};
  AppendAdifField(out, "TIME_ON", std::string_view(time_on, 4));
  AppendAdifField(out, "BAND", AdifBand(qso.Logged.Band));
  // A frequency of 0 means none is known; the record then carries the band alone.
  if (qso.Logged.FrequencyHz != 0) AppendAdifField(out, "FREQ", AdifFrequency(qso.Logged.FrequencyHz));
  AppendAdifField(out, "MODE", qso.Logged.Mode == 2 ? "SSB" : "CW");
  AppendAdifField(out, "RST_SENT", qso.SentReport);
  AppendAdifField(out, "RST_RCVD", qso.RcvdReport);
  AppendExchange(out, "STX", "STX_STRING", qso.Sent());
  AppendExchange(out, "SRX", "SRX_STRING", qso.Rcvd());
  AppendAdifField(out, "CONTEST_ID", kCabrilloContest);
  AppendAdifField(out, "STATION_CALLSIGN", head.Station);
  // A multi-operator log does not tell who was at the key.
  if (!multi_op) AppendAdifField(out, "OPERATOR", head.Station);
  if (swl) AppendAdifField(out, "SWL", "Y");
  if (!qso.Pc.empty()) AppendAdifField(out, "APP_KOLVARN_PC", qso.Pc);
  out += "<EOR>";
  out += kCrLf;
}

}  // namespace

CabrilloCategory CabrilloCategoryOf(std::string_view entry) {
  CabrilloCategory category;
  for (const CategoryRow& row : kCategories) {
    // The match is exact, including case. Without one, the category is returned as constructed,
    // which callers recognise by Known.
    if (row.Entry != entry) continue;
    category.Known = true;
    category.Operator = row.Operator;
    category.Band = row.Band;
    category.Mode = row.Mode;
    category.Power = row.Power;
    category.Transmitter = row.Transmitter;
  }
  return category;
}

// The PCs of a multi-operator log, each once and in sorted order. A PC's place in this list is its
// transmitter number in the QSO lines, so the order must be the same for the whole file.
std::vector<std::string> CabrilloTransmitters(const ExportLog& log) {
  if (CabrilloCategoryOf(log.Head.Entry).Operator != "MULTI-OP") return {};
  std::vector<std::string> pcs;
  for (const ExportQso& qso : log.Qsos) {
    if (!qso.Pc.empty()) pcs.push_back(qso.Pc);
  }
  std::sort(pcs.begin(), pcs.end());
  // unique only drops equal neighbours, which is why the list is sorted first.
  pcs.erase(std::unique(pcs.begin(), pcs.end()), pcs.end());
  // With a single PC there is nothing to tell apart: the empty list keeps the transmitter number
  // out of the QSO lines.
  if (pcs.size() < 2) return {};
  return pcs;
}

int BandEdgeKhz(int band) { return band >= 1 && band <= 6 ? kBandEdgeKhz[band] : 0; }

std::string_view AdifBand(int band) {
  // cppcheck-suppress returnDanglingLifetime  ; the views are of string literals
  return band >= 1 && band <= 6 ? kAdifBands[band] : "";
}

std::string FormatCabrilloQso(const ExportQso& qso, std::string_view own_call, int transmitter) {
  // QSO: ***** ** yyyy-mm-dd nnnn ************* nnn ****** ************* nnn ******
  std::string line = "QSO: ";
  // Adding 500 rounds to the nearest kHz: 14195500 Hz gives 14196, 7025400 Hz gives 7025. Without
  // a frequency the lower band edge stands in, such as 7000 for band 3.
  const int khz = qso.Logged.FrequencyHz != 0 ? static_cast<int>((qso.Logged.FrequencyHz + 500) / 1000) : BandEdgeKhz(qso.Logged.Band);
  // Fills the five-place column for frequencies of four digits: " 7025" lines up with "14196".
  line.append(khz < 10000 ? 1 : 0, ' ');
  AppendDigits(line, khz, 4);
  line += qso.Logged.Mode == 2 ? " PH " : " CW ";
  line += IsoDate(qso, true);
  line += ' ';
  AppendCabrilloText(line, qso.Hour());
  AppendCabrilloText(line, qso.Minute());
  line += ' ';
  AppendCabrilloPadded(line, own_call, 13);
  line += ' ';
  AppendRightAligned(line, qso.SentReport, 3);
  line += ' ';
  AppendCabrilloPadded(line, qso.Sent(), 6);
  line += ' ';
  AppendCabrilloPadded(line, qso.Call(), 13);
  line += ' ';
  AppendRightAligned(line, qso.RcvdReport, 3);
  line += ' ';
  // The received exchange is padded only when a transmitter number follows, to put that number in
  // a fixed column. A negative transmitter means none is written.
  if (transmitter >= 0) {
    AppendCabrilloPadded(line, qso.Rcvd(), 6);
    line += ' ';
    line += std::to_string(transmitter);
  } else {
    AppendCabrilloText(line, qso.Rcvd());
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

// One bad word refuses the whole list, and so does a list without calls. "dl1abc, @k1xx" becomes
// "DL1ABC @K1XX": blanks, tabs and commas all separate, and the result has single blanks.
std::optional<std::string> ParseOperators(std::string_view list) {
  std::string calls;
  size_t count = 0;
  size_t i = 0;
  while (i < list.size()) {
    if (list[i] == ' ' || list[i] == '\t' || list[i] == ',') {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < list.size() && list[end] != ' ' && list[end] != '\t' && list[end] != ',') ++end;
    // The separators were skipped above, so the word has at least one character and front() may be
    // used.
    std::string_view call = list.substr(i, end - i);
    i = end;
    // "@K1XX" names the host station, as Cabrillo allows.
    const bool host = call.front() == '@';
    if (host) call.remove_prefix(1);
    bool letter = false, digit = false;
    std::string upper;
    for (const char c : call) {
      const char u = ToUpper(c);
      letter = letter || IsLetter(u);
      digit = digit || IsDigit(u);
      if (!IsLetter(u) && !IsDigit(u) && u != '/') return std::nullopt;
      upper += u;
    }
    // A call needs a letter and a digit; this also refuses a lone "@", which leaves an empty call.
    // The limit of 12 does not count the "@".
    if (!letter || !digit || call.size() > 12) return std::nullopt;
    if (!calls.empty()) calls += ' ';
    if (host) calls += '@';
    calls += upper;
    ++count;
  }
  if (count == 0) return std::nullopt;
  return calls;
}

std::string FormatCabrillo(const ExportLog& log, int32_t claimed_score, std::string_view operators) {
  const ExportHead& head = log.Head;
  std::string out;
  // Only an estimate to save reallocations; longer text still fits.
  out.reserve(256 + log.Qsos.size() * 84);
  AppendTag(out, "START-OF-LOG", "3.0");
  AppendTag(out, "CONTEST", kCabrilloContest);
  AppendTag(out, "CALLSIGN", head.Station);
  const CabrilloCategory category = CabrilloCategoryOf(head.Entry);
  if (!category.Operator.empty()) AppendTag(out, "CATEGORY-OPERATOR", category.Operator);
  if (!category.Band.empty()) AppendTag(out, "CATEGORY-BAND", category.Band);
  if (!category.Mode.empty()) AppendTag(out, "CATEGORY-MODE", category.Mode);
  if (!category.Power.empty()) AppendTag(out, "CATEGORY-POWER", category.Power);
  const std::vector<std::string> transmitters = CabrilloTransmitters(log);
  if (transmitters.size() > 1) {
    // The PCs found in the log take precedence over the table's ONE: two give TWO, three or more
    // UNLIMITED.
    AppendTag(out, "CATEGORY-TRANSMITTER", transmitters.size() == 2 ? "TWO" : "UNLIMITED");
  } else if (!category.Transmitter.empty()) {
    AppendTag(out, "CATEGORY-TRANSMITTER", category.Transmitter);
  }
  // A single operator is the station itself unless named otherwise; who
  // operated a multi-operator station the log does not know.
  if (!operators.empty()) {
    AppendTag(out, "OPERATORS", operators);
  } else if (category.Operator != "MULTI-OP") {
    // An entry of unknown category also ends up here, since its operator is not MULTI-OP.
    AppendTag(out, "OPERATORS", head.Station);
  }
  AppendTag(out, "CLAIMED-SCORE", std::to_string(claimed_score));
  if (!head.Club.empty()) AppendTag(out, "CLUB", head.Club);
  // Written even when the name is empty, unlike CLUB, EMAIL and SOAPBOX.
  AppendTag(out, "NAME", head.Name);
  for (const std::string& line : head.Address) AppendTag(out, "ADDRESS", line);
  if (!head.Email.empty()) AppendTag(out, "EMAIL", head.Email);
  AppendTag(out, "CREATED-BY", std::string("kolvarn ") + KOLVARN_VERSION);
  if (!head.Comments.empty()) AppendTag(out, "SOAPBOX", head.Comments);
  for (const ExportQso& qso : log.Qsos) {
    // With the PCs "A" and "B", a QSO of "B" gets 1. A PC that is not in the list, or an empty
    // list, gives -1 and a line without a number.
    const auto at = std::find(transmitters.begin(), transmitters.end(), qso.Pc);
    const int transmitter = at == transmitters.end() ? -1 : static_cast<int>(at - transmitters.begin());
    out += FormatCabrilloQso(qso, head.Station, transmitter);
    out += kCrLf;
  }
  out += "END-OF-LOG:";
  out += kCrLf;
  return out;
}

std::string AdifField(std::string_view name, std::string_view value) {
  std::string field;
  AppendAdifField(field, name, value);
  return field;
}

std::string FormatAdifRecord(const ExportQso& qso, const ExportHead& head) {
  const CabrilloCategory category = CabrilloCategoryOf(head.Entry);
  std::string out;
  // The category is looked up for this one record; FormatAdif does it once for its log.
  AppendAdifRecord(out, qso, head, category.Operator == "MULTI-OP", category.Transmitter == "SWL");
  return out;
}

std::string FormatAdif(const ExportLog& log) {
  std::string out;
  out.reserve(256 + log.Qsos.size() * 220);
  // Free text has to come first: ADIF takes a file that begins with '<' to have no header, and
  // would read the fields up to <EOH> as part of a record.
  out += "KOLVARN DX CONTEST log of ";
  AppendAdifText(out, log.Head.Station);
  out += ", exported by kolvarn";
  out += kCrLf;
  AppendAdifField(out, "ADIF_VER", "3.1.4");
  AppendAdifField(out, "PROGRAMID", "kolvarn");
  AppendAdifField(out, "PROGRAMVERSION", KOLVARN_VERSION);
  out += "<EOH>";
  out += kCrLf;
  const CabrilloCategory category = CabrilloCategoryOf(log.Head.Entry);
  const bool multi_op = category.Operator == "MULTI-OP";
  const bool swl = category.Transmitter == "SWL";
  for (const ExportQso& qso : log.Qsos) AppendAdifRecord(out, qso, log.Head, multi_op, swl);
  return out;
}

}  // namespace kolvarn
