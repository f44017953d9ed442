// The start-up prompts about the log: its head read back (or " log is not
// found. OK?") and the "Sent Nr:" prompt.
#pragma once

#include "model/program.h"

namespace kolvarn {

// Restores setup items from an existing log's head, or asks " log is not
// found. OK?": false when the operator answers Esc, to type the call again.
bool ReadLogHeader(Program& p);
void AskSentExchange(Program& p);

}  // namespace kolvarn
