// One QSO as the log holds it. Texts keep the widths of their log columns and
// stand as they were logged, read or edited (an edited band or time keeps what
// was typed); Band and Mode are what scoring and the dupe check go by.
#pragma once

#include <cstdint>
#include <string>

namespace kolvarn {

// Where a QSO was logged: empty for this PC's own QSOs. Never written to the
// log file, whose lines have no room for it.
struct QsoOrigin {
  std::string Station;  // the PC's name
  uint64_t Id = 0;      // that PC's number for the QSO
  bool operator==(const QsoOrigin&) const = default;
};

struct Qso {
  // The first 11 characters of its log line, "MAR.17.2001"; a line typed by
  // hand may lack the year. Its first 6 are the day.
  std::string Date = "MAR.17.2001";
  std::string Year = "2001";  // the year the QSO counts in, whatever Date shows
  int Band = 4;               // 1..6
  std::string BandLabel = "14 ";  // 3
  int Mode = 1;                   // 1 CW, 2 SSB
  std::string ModeLabel = "CW";   // 2
  std::string Time = "00:00";     // "HH:MM"
  std::string Call = std::string(12, ' ');
  std::string Sent = "    ";
  std::string Rcvd = "    ";
  std::string Points = " -";    // " 2", " 3", " 5", "10" or " -"
  std::string Dxcc = "    ";    // label of a new DXCC multiplier
  std::string Oblast = "  ";    // code of a new oblast multiplier
  uint64_t FrequencyHz = 0;     // the radio's, 0 when unknown
  QsoOrigin Origin;
  // Its id in the broadcasts for other tools once it was edited (the id of the
  // QSO as logged); empty: drawn from the QSO itself. Not in the log file.
  std::string BroadcastId;

  std::string Day() const;     // "MAR.17"
  std::string Hour() const;    // "HH"
  std::string Minute() const;  // "MM"
  bool operator==(const Qso&) const = default;
};

}  // namespace kolvarn
