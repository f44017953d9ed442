// What the operating screen tells about the call being typed: the partial-check
// list and the dupe notice, the calls already logged (Alt+D), the multipliers
// still needed, and the worked-table overflow.
#pragma once

#include <string_view>

#include "model/program.h"

namespace kolvarn {

void RefreshCallChecks(Program& p);
void CheckCall(Program& p);

// Sets contest.Analysis for the call; with show_needed_mults draws "Needed MULT on:".
void AnalyseAndShowNeededMults(TextScreen& s, ContestState& contest, const ReferenceTables& ref,
                               std::string_view call, bool show_needed_mults);
void ShowNeededMults(TextScreen& s, const ContestState& contest);

// Tells the operator once, on the status line, that the worked table overflowed.
// The logging step calls it after CheckAndMarkWorked; window and colours are kept.
void ShowWorkedTableFullOnce(Platform& p, ContestState& contest);

}  // namespace kolvarn
