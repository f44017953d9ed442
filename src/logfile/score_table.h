// The score table that closes the log: its end section and the final score.
#pragma once

#include <cstdint>
#include <string>

#include "model/contest_state.h"

namespace kolvarn {

// The end section (CR LF lines) from the band counters, exactly as the log gets it.
std::string FormatScoreTable(const ContestState& contest);

// Points x (DXCC + oblast multipliers) of the totals, in signed 32-bit arithmetic.
int32_t FinalScore(const ContestState& contest);

}  // namespace kolvarn
