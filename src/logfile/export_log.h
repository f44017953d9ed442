// Reading a contest log back into plain records for the export formats
// (Cabrillo, ADIF). The log's own format is untouched; this only reads it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "logfile/date_time_text.h"
#include "model/qso.h"

namespace kolvarn {

// The station data of the head section, values without the "Key      : " part.
struct ExportHead {
  std::string Contest;
  std::string Station;  // blanks removed
  std::string Entry;
  std::string Name;
  std::string Email;
  std::vector<std::string> Address;  // non-empty address lines, in order
  std::string Club;
  std::string Comments;
  std::vector<int> ControlCharacterLines;  // 1-based lines of values above with control codes
};

// One QSO of the log as the export reads it: the logger's own Qso value (its
// date the one before's when the line has none, its frequency from the side
// file) and what the line holds beyond it. The formats take the texts blanks
// trimmed, through the functions below.
struct ExportQso {
  Qso Logged;
  std::string SentReport;  // the report columns as the line has them, trimmed
  std::string RcvdReport;
  int LineNumber = 0;  // 1-based line of the log file
  // The PC of a station of several that logged it (from the journals beside
  // the log), empty for a PC that logs alone.
  std::string Pc;

  // The date's parts, 0 when Logged.Date is no date.
  int Year() const;
  int Month() const;  // 1..12
  int Day() const;
  std::string Hour() const { return Logged.Hour(); }      // "07"
  std::string Minute() const { return Logged.Minute(); }  // "11"
  std::string Call() const;
  std::string Sent() const;
  std::string Rcvd() const;  // the replay drops the unknown-oblast mark '?'
};

struct ExportLog {
  ExportHead Head;
  std::vector<ExportQso> Qsos;
  bool HasEndSection = false;
  // Lines that looked like QSOs but could not be read, and values the reader
  // had to guess (a band, mode or time the program does not write).
  std::vector<std::string> Warnings;
};

// Reads the head section and every QSO line of a log written by the program.
// Lines are recognised as the replay at start-up recognises them, so the export
// holds exactly the QSOs that the program would rescore.
ExportLog ReadExportLog(std::string_view content);

}  // namespace kolvarn
