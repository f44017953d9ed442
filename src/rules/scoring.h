// Dupe check, QSO points and multipliers.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "model/contest_state.h"
#include "model/qso.h"
#include "model/reference_data.h"

namespace kolvarn {

struct QsoScoreColumns {
  std::string DxccLabel;            // up to 4; padded to 4 by the caller after scoring
  std::string OblastColumn = "  ";  // 2
  std::string PointsText = " -";    // 2
};

// Oblast codes stations send that count as another oblast.
struct OblastAlias {
  std::string_view Received;
  std::string_view CountedAs;
};
extern const std::array<OblastAlias, 18> kOblastAliases;

// Looks the call (first 10 characters) up, marks it worked; returns true for a dupe.
// A full table makes room by dropping a known station that was never worked; when
// every record has been worked the call goes to contest.WorkedBeyondTable
// instead (not a dupe the first time, a dupe after) and
// contest.WorkedTableOverflow is set.
bool CheckAndMarkWorked(ContestState& contest, std::string_view call, int worked_column);
// The record of a call (first 10 characters) worked after the table was full, or null.
const WorkedRecord* FindWorkedBeyondTable(const ContestState& contest, std::string_view call);
// Scores a non-dupe QSO with a known entity (contest.Analysis); may set rcvd[3] to '?'.
void ScoreQso(ContestState& contest, const ReferenceTables& ref, int band,
              std::string_view received_oblast, QsoScoreColumns& columns, std::string& rcvd);
// Scores a QSO as it enters the log, from the keyboard, the replay or the
// rewrite alike: counts it on its band and mode, dupe-checks it (marking it
// worked) and scores a non-dupe of a known entity (`analysis`), filling Points,
// Dxcc (padded to 4) and Oblast; Rcvd may get its '?' mark. True for a dupe.
// contest.Analysis is left as it was.
bool ScoreLoggedQso(ContestState& contest, const ReferenceTables& ref, const CallAnalysis& analysis,
                    Qso& qso);
// Clears counters and flags, drops worked records, keeps known stations with blank marks.
void ResetScoring(ContestState& contest);

// Pieces of the scoring, for the rescoring and the tests.
// Position 1..92 of an oblast code in the OblastList, 0 when it is not there.
int OblastPosition(const ReferenceTables& ref, std::string_view code);
// The oblast a received code counts as (itself when it is no alias).
std::string_view OblastCountedAs(std::string_view received);
int QsoPoints(uint16_t own_entity, char own_continent, uint16_t entity, bool is_home,
              char worked_continent);

}  // namespace kolvarn
