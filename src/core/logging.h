// Logging a QSO: the call check and the logging step.
#pragma once

#include <string>

#include "model/program.h"
#include "model/qso.h"

namespace kolvarn {

// True when Call holds at least one digit ('?' counts as one) and one letter;
// otherwise shows "CALL?" in the entry line (nothing for an empty call).
bool CallLooksValid(Program& p);
// True when the entry line holds a QSO to log: a received exchange and a call
// that looks valid (else "CALL?" as CallLooksValid shows it).
bool EntryCanBeLogged(Program& p);
// The QSO the entry line stands for, as it would be logged now: clock texts,
// band, mode, call, received exchange (a number zero filled) and SentNumber;
// the radio's frequency in OPERATING. Score columns are left to the log.
Qso QsoFromEntry(Program& p);
// Logs the entry line as it stands: its QSO goes to the log (AddQso), the
// rate graph counts it.
void LogQso(Program& p);

}  // namespace kolvarn
