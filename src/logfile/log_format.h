// The contest log file: its name, head section, QSO line and summary line,
// the head reader and band labels.
#pragma once

#include <string>
#include <string_view>

#include "model/program.h"
#include "model/qso.h"

namespace kolvarn {

// Base name of the log: the own call cut to 8 characters, '/' (and NUL) replaced by '-'.
std::string LogFileName(const StationSetup& setup);  // base name, no extension
std::string LogFilePath(const StationSetup& setup);     // LogFileName + ".log"
std::string BackupFilePath(const StationSetup& setup);  // LogFileName + ".bak"

// The whole head section, from "<START-OF-HEAD>" to "<START-OF-LOG>", every
// line ended by CR LF.
std::string FormatLogHeader(const StationSetup& setup);

// The 74-character log line of a QSO (no line end); cut to 78 should a field
// be too long. Call, exchanges and score columns are blank padded to their
// widths (never cut); band and mode are written as their labels.
std::string FormatLogLine(const Qso& qso);
// The 52-character summary line of a QSO, band and mode as labelled in it.
std::string FormatSummaryLine(const Qso& qso);
// The QSO a summary line stands for, dated in `year` (a short line reads as blanks).
Qso ParseSummaryLine(std::string_view line, std::string_view year);

// Restores setup items from the text of a log's head section: contest name, own
// call, name, e-mail and addresses; each name, e-mail and address raises the
// setup score. An own call over 12 characters ends the reading with score 0.
void ParseLogHead(std::string_view content, StationSetup& setup, int& setup_score);
// The band a label names by its first characters ("14 ", "1.8", "160"), 1 when it names none.
int BandFromLabel(std::string_view label);
// As BandFromLabel, but 0 when the label names no band.
int KnownBandFromLabel(std::string_view label);

// Sent or received serial number as logged: "00" in front of one digit, "0" of two.
std::string ZeroFilledNumber(std::string text);

}  // namespace kolvarn
