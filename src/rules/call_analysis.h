// Call sign analysis: DXCC entity, home country and predicted oblast.
#pragma once

#include <string>
#include <string_view>

#include "platform/text_screen.h"
#include "rules/contest_state.h"
#include "rules/reference_data.h"

namespace kolvarn {

// Sets contest.Analysis for the call; with show_needed_mults draws "Needed MULT on:".
void AnalyseCall(TextScreen& s, ContestState& contest, const ReferenceTables& ref,
                 std::string_view call, bool show_needed_mults);
void ShowNeededMults(TextScreen& s, const ContestState& contest);
// Own-station facts; may fill an empty sent_number (oblast code or "001").
void AnalyseOwnCall(ContestState& contest, const ReferenceTables& ref, std::string_view own_call,
                    std::string& sent_number);

}  // namespace kolvarn
