/*
 * Formats QSOs and radio state as XML texts, keeping nothing between calls. Each of the XML
 * functions opens a Writer on its root element, adds the fields in sending order and returns the
 * printed document. Log texts pass through FieldText on the way, and exchanges and points through
 * NumberOf. The id of a QSO is made separately by QsoBroadcastId and handed in, so that a later
 * replace or delete can carry the one first sent.
 */
#include "station/n1mm_broadcast.h"

#include <tinyxml2.h>

#include <array>
#include <cstdio>

#include "logfile/date_time_text.h"
#include "platform/text.h"
#include "rules/bands.h"

namespace kolvarn {
namespace {

// A text of the log for an XML field: code-page letters as UTF-8; control
// bytes, which XML 1.0 cannot carry, as '?'.
std::string FieldText(std::string_view text, CodePage page) {
  std::string clean(text);
  for (char& c : clean) {
    const auto b = static_cast<unsigned char>(c);
    // The test is on code-page bytes, before conversion; bytes above 0x7F are letters or signs of
    // the page and are left for TextToUtf8.
    if (b < 0x20 || b == 0x7F) c = '?';
  }
  return TextToUtf8(page, Trimmed(clean));
}

// The document owns the elements it creates and frees them with itself, so the raw pointers here
// need no delete.
class Writer {
 public:
  explicit Writer(const char* root) {
    doc_.InsertEndChild(doc_.NewDeclaration("xml version=\"1.0\" encoding=\"utf-8\""));
    root_ = doc_.NewElement(root);
    doc_.InsertEndChild(root_);
  }
  // The writer escapes <, >, &, " and ' in every text.
  void Field(const char* name, const std::string& value) {
    tinyxml2::XMLElement* e = doc_.NewElement(name);
    e->SetText(value.c_str());
    root_->InsertEndChild(e);
  }
  void Field(const char* name, uint64_t value) { Field(name, std::to_string(value)); }
  // Flag has its own name because a bool given to Field would convert to uint64_t and be written
  // as 1 or 0.
  void Flag(const char* name, bool on) { Field(name, std::string(on ? "True" : "False")); }
  std::string Text() {
    tinyxml2::XMLPrinter printer;
    doc_.Print(&printer);
    // CStr points into the printer's buffer, so the text is copied into the returned string before
    // the printer goes.
    return printer.CStr();
  }

 private:
  tinyxml2::XMLDocument doc_;
  tinyxml2::XMLElement* root_ = nullptr;
};

// The exchange as its numeric field has it: the number, or 0 for an oblast code.
uint64_t NumberOf(std::string_view exchange) {
  // Leading zeros vanish and one non-digit makes the whole exchange 0: "0153" gives 153, "12A"
  // gives 0.
  const std::string t(Trimmed(exchange));
  if (t.empty()) return 0;
  uint64_t n = 0;
  for (char c : t) {
    if (!IsDigit(c)) return 0;
    n = n * 10 + static_cast<uint64_t>(c - '0');
  }
  return n;
}

bool IsNumber(std::string_view exchange) {
  const std::string t(Trimmed(exchange));
  // An exchange of zeros only, such as "000", does not count as a number and is sent as text.
  return !t.empty() && NumberOf(t) > 0;
}

// The QSO's mode as the radio had it: SSB is lower sideband below 10 MHz.
std::string ModeName(const Qso& qso) {
  if (qso.Mode != 2) return "CW";
  return qso.Band <= 3 ? "LSB" : "USB";
}

// 64-bit FNV-1a, twice with different seeds for 128 bits.
uint64_t Fnv(std::string_view text, uint64_t seed) {
  uint64_t h = seed;
  for (char c : text) {
    // The cast keeps letters above 0x7F from being sign-extended where char is signed, which would
    // change the ids. The product wraps modulo 2^64, as FNV expects.
    h ^= static_cast<unsigned char>(c);
    h *= 0x100000001b3ULL;
  }
  return h;
}

}  // namespace

std::string BroadcastTimestamp(const Qso& qso) {
  int year = 0;
  int month = 0;
  int day = 0;
  if (!ParseLogDate(qso.Date, year, month, day)) {
    // A hand-typed line may lack the year: the QSO's own year stands for it.
    const std::string dated = qso.Day() + "." + qso.Year;
    if (!ParseLogDate(dated, year, month, day)) {
      // With no readable date at all, a fixed valid one is sent rather than zeros.
      year = 2001;
      month = 1;
      day = 1;
    }
  }
  int hour = 0;
  int minute = 0;
  // A time that is not in log form leaves 00:00. Otherwise the digits are taken by position,
  // skipping the separator at index 2: "12:34" gives 12 and 34.
  if (IsLogTime(qso.Time)) {
    hour = (qso.Time[0] - '0') * 10 + (qso.Time[1] - '0');
    minute = (qso.Time[3] - '0') * 10 + (qso.Time[4] - '0');
  }
  std::array<char, 32> text{};
  (void)std::snprintf(text.data(), text.size(), "%04d-%02d-%02d %02d:%02d:00", year % 10000, month, day, hour, minute);
  return text.data();
}

std::string QsoBroadcastId(const Qso& qso, std::string_view station) {
  std::string key(station);
  // The separator keeps neighbouring fields apart, so "1" and "23" do not hash like "12" and "3".
  // A change in any of these fields gives another id, so an edited QSO needs the id made from it
  // as first logged.
  for (const std::string* field : {&qso.Date, &qso.Year, &qso.Time, &qso.Call, &qso.Sent, &qso.Rcvd}) {
    key += '|';
    key += *field;
  }
  key += '|' + std::to_string(qso.Band) + '|' + std::to_string(qso.Mode);
  key += '|' + qso.Origin.Station + '|' + std::to_string(qso.Origin.Id);
  std::array<char, 40> hex{};
  (void)std::snprintf(hex.data(), hex.size(), "%016llx%016llx",
                static_cast<unsigned long long>(Fnv(key, 0xcbf29ce484222325ULL)),
                static_cast<unsigned long long>(Fnv(key, 0x84222325cbf29ce4ULL)));
  return hex.data();
}

std::string ContactXml(ContactChange change, const Qso& qso, const std::string& id, bool running,
                       const BroadcastSender& from) {
  Writer w(change == ContactChange::kLogged ? "contactinfo" : "contactreplace");
  const CodePage page = from.Page;
  // The report is not read from the QSO; it follows from the mode alone.
  const std::string report = qso.Mode == 2 ? "59" : "599";
  w.Field("app", std::string("KOLVARN"));
  w.Field("contestname", std::string(kBroadcastContestName));
  w.Field("contestnr", uint64_t{1});
  w.Field("timestamp", BroadcastTimestamp(qso));
  w.Field("mycall", FieldText(from.OwnCall, page));
  w.Field("band", std::string(ShortBandLabel(qso.Band)));
  // Integer division drops the last digit: 14025057 Hz is sent as 1402505.
  w.Field("rxfreq", qso.FrequencyHz / 10);
  w.Field("txfreq", qso.FrequencyHz / 10);
  w.Field("operator", FieldText(from.Operator, page));
  w.Field("mode", ModeName(qso));
  w.Field("call", FieldText(qso.Call, page));
  w.Field("snt", report);
  w.Field("sntnr", NumberOf(qso.Sent));
  w.Field("rcv", report);
  // Number and text exclude each other: "153" gives rcvnr 153 and an empty exchange1, while "AB"
  // gives rcvnr 0 and exchange1 "AB".
  w.Field("rcvnr", NumberOf(qso.Rcvd));
  // An oblast code (or any exchange that is no number) is the exchange itself.
  w.Field("exchange1", IsNumber(qso.Rcvd) ? std::string() : FieldText(qso.Rcvd, page));
  w.Field("points", NumberOf(qso.Points));
  // The multiplier flags say only whether the QSO's Dxcc and Oblast fields are filled in.
  w.Flag("ismultiplier1", !Trimmed(qso.Dxcc).empty());
  w.Flag("ismultiplier2", !Trimmed(qso.Oblast).empty());
  w.Field("radionr", uint64_t{1});
  w.Flag("IsOriginal", qso.Origin.Station.empty());
  w.Field("NetBiosName", FieldText(from.HostName, page));
  w.Flag("IsRunQSO", running);
  w.Field("StationName", FieldText(from.Station, page));
  w.Field("ID", id);
  return w.Text();
}

std::string ContactDeleteXml(const Qso& qso, const std::string& id, const BroadcastSender& from) {
  Writer w("contactdelete");
  w.Field("app", std::string("KOLVARN"));
  w.Field("timestamp", BroadcastTimestamp(qso));
  w.Field("call", FieldText(qso.Call, from.Page));
  w.Field("contestnr", uint64_t{1});
  w.Field("StationName", FieldText(from.Station, from.Page));
  w.Field("ID", id);
  return w.Text();
}

std::string RadioInfoXml(const RadioNews& radio, const BroadcastSender& from) {
  Writer w("RadioInfo");
  w.Field("app", std::string("KOLVARN"));
  w.Field("StationName", FieldText(from.Station, from.Page));
  w.Field("RadioNr", uint64_t{1});
  w.Field("Freq", radio.FrequencyHz / 10);
  w.Field("TXFreq", radio.FrequencyHz / 10);
  // Mode skips FieldText, so it has to arrive as plain UTF-8 text.
  w.Field("Mode", radio.Mode);
  w.Field("OpCall", FieldText(from.Operator, from.Page));
  w.Flag("IsRunning", radio.Running);
  w.Field("FocusRadioNr", uint64_t{1});
  w.Flag("IsStereo", false);
  w.Flag("IsSplit", false);
  w.Field("ActiveRadioNr", uint64_t{1});
  w.Flag("IsTransmitting", radio.Transmitting);
  w.Flag("IsConnected", true);
  return w.Text();
}

}  // namespace kolvarn
