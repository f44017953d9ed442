// Dupe check, QSO points and multipliers.
#pragma once

#include <string>
#include <string_view>

#include "rules/contest_state.h"
#include "rules/reference_data.h"

namespace kolvarn {

struct QsoScoreColumns {
  std::string DxccLabel;            // up to 4; padded to 4 by the caller after scoring
  std::string OblastColumn = "  ";  // 2
  std::string PointsText = " -";    // 2
};

// Looks the call (first 10 characters) up, marks it worked; returns true for a dupe.
bool CheckAndMarkWorked(ContestState& contest, std::string_view call, int worked_column);
// Scores a non-dupe QSO with a known entity (contest.Analysis); may set rcvd[3] to '?'.
void ScoreQso(ContestState& contest, const ReferenceTables& ref, int band,
              std::string_view received_oblast, QsoScoreColumns& columns, std::string& rcvd);
// Clears counters and flags, drops worked records, keeps known stations with blank marks.
void ResetScoring(ContestState& contest);

}  // namespace kolvarn
