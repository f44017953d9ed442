// The claimed score of an exported log: the log's QSO lines rescored with the
// program's own rules, as a restart of the program would rescore them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "rules/contest_state.h"
#include "rules/reference_data.h"

namespace kolvarn {

// The reference tables the program scores with: DXCC.lst when given (its
// content), the built-in oblast tables always.
ReferenceTables ExportReferenceTables(const std::optional<std::string>& dxcc_content);

// Band counters after rescoring every QSO line of the log content.
std::array<BandCounters, 8> RescoreLog(std::string_view log_content, std::string_view own_call,
                                       const ReferenceTables& ref);

// Points x (DXCC multipliers + oblast multipliers) of the totals.
int32_t ClaimedScore(const std::array<BandCounters, 8>& band_score);

}  // namespace kolvarn
