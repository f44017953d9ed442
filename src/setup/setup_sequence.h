// The start-up setup: title, MOLV.ini, setup screens, the log carried over.
#pragma once

#include <string>

#include "model/program.h"
#include "setup/setup_screens.h"

namespace kolvarn {

// MOLV.ini, the greeting, the setup screens, the new log (with the old one's
// QSOs replayed into it), the sent-number prompt and the keying port.
void RunSetup(Program& p);

// Starts the log of the own call afresh: a new head section followed, when the
// log existed, by its replayed QSOs. The old log is copied to ".bak" and the new
// one takes its name only once each is complete on the disk, so at every moment
// the log's name holds a complete log. Ends the program, touching nothing, when
// the old log cannot be read or the new one cannot be written. old_log is the
// file the log head was read from (the log of the own call unless its head
// named another station); it is never removed or overwritten.
void StartNewLog(Program& p, const std::string& old_log);
void StartNewLog(Program& p);

}  // namespace kolvarn
