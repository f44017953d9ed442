// Replaying an existing log into the new one at start-up.
#pragma once

#include <string>
#include <string_view>

#include "core/program.h"

namespace kolvarn {

// Rebuilds the contest state from the QSO lines of old_log (the whole text of
// the existing log) and appends each QSO's freshly computed line, CR LF ended,
// to new_log (which holds the new head section). Writes no file: the caller
// puts new_log on the disk in one durable step.
void ReplayLog(Program& p, std::string_view old_log, std::string& new_log);

}  // namespace kolvarn
