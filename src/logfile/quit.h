// The quit dialog and the score table that closes the log.
#pragma once

#include <cstdint>
#include <string>

#include "core/program.h"

namespace kolvarn {

// Asks "Do you really want to quit?"; on Y saves MOLV.ini, closes the log with
// its score table and ends the program. Returns only when the operator declines.
void ConfirmQuit(Program& p);

// Appends the end section to the log durably.
void WriteScoreTable(Program& p);

// The end section (CR LF lines) from the band counters, exactly as the log gets it.
std::string FormatScoreTable(const ContestState& contest);

// Points x (DXCC + oblast multipliers) of the totals, in signed 32-bit arithmetic.
int32_t FinalScore(const ContestState& contest);

}  // namespace kolvarn
