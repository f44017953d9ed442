// Reading a contest log back into plain records for the export formats
// (Cabrillo, ADIF). The log's own format is untouched; this only reads it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "logfile/date_time_text.h"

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

// One QSO as a log line holds it, blanks trimmed.
struct ExportQso {
  int Year = 0;
  int Month = 0;  // 1..12
  int Day = 0;
  int Band = 1;   // BandIndex 1..6
  int Mode = 1;   // ModeIndex 1 CW, 2 SSB
  std::string Hour;    // "07"
  std::string Minute;  // "11"
  std::string Call;
  std::string SentReport;
  std::string Sent;
  std::string RcvdReport;
  std::string Rcvd;  // without the unknown-oblast mark '?'
  int LineNumber = 0;          // 1-based line of the log file
  uint64_t FrequencyHz = 0;    // the radio's, from the side file; 0 unknown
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
