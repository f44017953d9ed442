// The claimed score of an exported log: the log's QSO lines rescored with the
// program's own rules, as a restart of the program would rescore them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/contest_state.h"
#include "model/reference_data.h"

namespace kolvarn {

// The reference tables the program scores with: DXCC.lst when given (its
// content), the built-in oblast tables always.
ReferenceTables ExportReferenceTables(const std::optional<std::string>& dxcc_content);

// The contest state after every QSO line of the log content was logged again,
// as the program rebuilds it when it starts on an existing log. The rebuilt
// QSO lines (CR LF each) are appended to *rebuilt_lines when given.
ContestState RescoreLog(std::string_view log_content, std::string_view own_call,
                        const ReferenceTables& ref, std::string* rebuilt_lines = nullptr);

// The final score of the rescored log, as quitting would write it.
int32_t ClaimedScore(std::string_view log_content, std::string_view own_call,
                     const ReferenceTables& ref);

}  // namespace kolvarn
