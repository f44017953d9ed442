// The start-up prompts about the log: its head read back (or " log is not
// found. OK?") and the "Sent Nr:" prompt.
#pragma once

#include <vector>

#include "model/key_table.h"
#include "model/program.h"

namespace kolvarn {

// Restores setup items from an existing log's head, or asks " log is not
// found. OK?": false when the operator answers Esc, to type the call again.
bool ReadLogHeader(Program& p);
void AskSentExchange(Program& p);
// The two prompts' key tables, for the checks of every mode's keys.
std::vector<ModeKeyRows> LogHeadKeyTables();

}  // namespace kolvarn
