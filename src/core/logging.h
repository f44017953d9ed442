// Logging a QSO: the call check and the logging step.
#pragma once

#include <string>

#include "model/program.h"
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
// QSOs on screen do not vanish from disk; true when it did so. When QSOs are
// in the file only (beyond the list's limit), the list cannot rebuild it
// whole: the file moved away, still held open and unchanged, is written back
// instead (false: the caller appends), or else the program ends, writing
// nothing, and the message quotes pending_line (the QSO being logged, if any)
// so it can be entered again.
bool RestoreMissingLog(Program& p, int qsos_only_in_file, std::string_view pending_line);

}  // namespace kolvarn
