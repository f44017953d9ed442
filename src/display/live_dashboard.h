// The live dashboard's side in the logger: after every change of the log and
// on the minute's tick the dashboard gets a view of the log as it stands. A
// view is a copy of the listed QSOs (shared between views while the log has not
// changed) and the moment it was taken; its JSON, the report's figures, is
// built on the server's thread when a browser asks for it. Nothing at all is
// done when no dashboard is served.
#pragma once

#include "model/program.h"

namespace kolvarn {

// The log has changed (a QSO logged, edited, deleted or read at start-up).
void PublishLogToDashboard(Program& p);
// The clock has moved on (the minute's tick): the same QSOs, a new moment.
void PublishTimeToDashboard(Program& p);

}  // namespace kolvarn
