// Rebuilding the log file and every score from the listed QSOs after an edit,
// with its counter on the screen. The log is replaced as a whole (temporary
// file, flushed, renamed over the log), so a crash at any moment leaves either
// the old complete log or the new one.
#pragma once

#include "model/program.h"
#include "model/qso.h"

namespace kolvarn {

// Numeric hour of a QSO (leading blanks ignored, 0 when not a number).
int HourValue(const Qso& qso);

// The rewrite with its "Rewriting Log:" counter; replaces the log file and its
// side file durably. The caller sets the text background first and checks
// QsosOutsideSummaryList.
void RewriteLog(Program& p);

}  // namespace kolvarn
