// Logging a QSO: the call check, the logging step and the sent serial number.
#pragma once

#include <string>

#include "core/program.h"
#include "rules/scoring.h"

namespace kolvarn {

// The working record of one LogQso call.
struct QsoWork {
  std::string ReceivedOblast = "  ";  // 2 characters
  QsoScoreColumns Columns;
};

// True when Call holds at least one digit ('?' counts as one) and one letter;
// otherwise shows "CALL?" in the entry line (nothing for an empty call).
bool CallLooksValid(Program& p);
// Logs the entry line as it stands and appends its line to the log file.
void LogQso(Program& p);
// When the log file has gone since start-up (deleted by hand or by a tool),
// writes it again whole, head and every QSO of the QsoSummaryList, so that the
// QSOs on screen do not vanish from disk; true when it did so.
bool RestoreMissingLog(Program& p);
// delta +1, -1 or 0; keeps SentSerial within 1..9999 and shows SentNumber.
void StepSentNumber(Program& p, int delta);

// Sent or received serial number as logged: "00" in front of one digit, "0" of two.
std::string ZeroFilledNumber(std::string text);

}  // namespace kolvarn
