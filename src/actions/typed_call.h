// Operations on the call being typed: its dupe check and partial-check list,
// its analysis with the multipliers it still gives, and the worked table's
// overflow notice.
#pragma once

#include <string_view>

#include "model/program.h"

namespace kolvarn {

// Checks the typed call against the worked table: EntryLine::IsDupe (a call of
// two characters or more), RcvdAutoFill (a shorter one), the predicted oblast
// cleared; then draws the list and the dupe notice.
void RefreshCallChecks(Program& p);

// Sets contest.Analysis for the call; with show_needed_mults draws "Needed MULT on:".
void AnalyseAndShowNeededMults(TextScreen& s, ContestState& contest, const ReferenceTables& ref,
                               std::string_view call, bool show_needed_mults);
// The same for the entry line's call, with the operator's Ctrl+C choice.
void AnalyseEntryCall(Program& p);

// Tells the operator once, on the status line, that the worked table overflowed.
// The logging step calls it after CheckAndMarkWorked; window and colours are kept.
void ShowWorkedTableFullOnce(Platform& p, ContestState& contest);

}  // namespace kolvarn
