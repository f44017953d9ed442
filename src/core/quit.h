// The quit dialog and the score table written at the end of the log.
#pragma once

#include <cstdint>
#include <string>

#include "model/program.h"

namespace kolvarn {

// Asks "Do you really want to quit?"; on Y saves MOLV.ini, closes the log with
// its score table and ends the program. Returns only when the operator declines.
void ConfirmQuit(Program& p);

// Appends the end section to the log durably.
void WriteScoreTable(Program& p);

}  // namespace kolvarn
