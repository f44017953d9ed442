// Placeholder until the contest rules land.
#include "rules/call_analysis.h"
#include "rules/reference_files.h"
#include "rules/scoring.h"

namespace kolvarn {

// Grants the full kSummaryMax without measuring free memory.
void CheckFreeMemory(Platform&, ContestState& contest) { contest.SummaryCapacity = kSummaryMax; }
// Leaves just the blank slot 0, so no entity number from 1 up has an entry.
void LoadDxccList(Platform&, ReferenceTables& ref) { ref.DxccTable.assign(1, ""); }
void BuildPrefixOblastMap(ReferenceTables&) {}
void BuildOblastList(ReferenceTables&) {}
void LoadKnownStations(Platform&, ContestState&) {}
void AnalyseCall(TextScreen&, ContestState&, const ReferenceTables&, std::string_view, bool) {}
void ShowNeededMults(TextScreen&, const ContestState&) {}
void AnalyseOwnCall(ContestState&, const ReferenceTables&, std::string_view, std::string&) {}
// Reports each call as new and records nothing.
bool CheckAndMarkWorked(ContestState&, std::string_view, int) { return false; }
// Columns and rcvd stay as passed in; a fresh QsoScoreColumns keeps " -" as its points.
void ScoreQso(ContestState&, const ReferenceTables&, int, std::string_view, QsoScoreColumns&,
              std::string&) {}
void ResetScoring(ContestState&) {}

}  // namespace kolvarn
