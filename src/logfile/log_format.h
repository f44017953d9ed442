// The contest log file: its name, head section, QSO line and summary line,
// the head reader and band labels.
#pragma once

#include <string>
#include <string_view>

#include "model/program.h"
#include "rules/scoring.h"

namespace kolvarn {

// Base name of the log: the own call cut to 8 characters, '/' (and NUL) replaced by '-'.
std::string LogFileName(const StationSetup& setup);  // base name, no extension
std::string LogFilePath(const StationSetup& setup);     // LogFileName + ".log"
std::string BackupFilePath(const StationSetup& setup);  // LogFileName + ".bak"

// The whole head section, from "<START-OF-HEAD>" to "<START-OF-LOG>", every
// line ended by CR LF.
std::string FormatLogHeader(const StationSetup& setup);

// The fields of one QSO as they go into its log line and its summary line.
// Each field is blank-padded to its width (never cut): call 12, sent, rcvd and
// dxcc 4, oblast and points 2.
struct QsoLineFields {
  std::string_view date_text;    // "MAR.17"
  std::string_view year_text;    // "2001"
  int band = 4;                  // 1..6
  int mode = 1;                  // 1 CW, 2 SSB
  std::string_view hour_text;    // "HH"
  std::string_view minute_text;  // "MM"
  std::string_view call;
  std::string_view sent;
  std::string_view rcvd;
  std::string_view dxcc;    // EntityLabel of a new DXCC multiplier, else blanks
  std::string_view oblast;  // code of a new oblast multiplier, else blanks
  std::string_view points;  // " 2", " 3", " 5", "10" or " -"
};

// The 74-character log line (no line end); cut to 78 should a field be too long.
std::string BuildQsoLine(const QsoLineFields& f);
// The 52-character QsoSummaryLine of the same QSO.
std::string BuildSummaryLine(const QsoLineFields& f);

// The log line of the QSO being logged (clock texts, band, mode, entry line,
// SentNumber and the score columns); also appends its summary line.
std::string FormatQsoLine(Program& p, const QsoScoreColumns& columns);

// Creates the log (replacing any file of that name) holding the head section.
void WriteLogHeader(Program& p);
// After every write of the log: holds the file now under its name, and its size.
void NoteLogWritten(Program& p);
// Restores setup items from the text of a log's head section: contest name, own
// call, name, e-mail and addresses; each name, e-mail and address raises the
// setup score. An own call over 12 characters ends the reading with score 0.
void ParseLogHead(std::string_view content, StationSetup& setup, int& setup_score);
int BandFromLabel(std::string_view label);

// Sent or received serial number as logged: "00" in front of one digit, "0" of two.
std::string ZeroFilledNumber(std::string text);

}  // namespace kolvarn
