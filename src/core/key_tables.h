// The keys of the operating screen's modes, one table each: the entry line,
// the keys served while a message goes out, the auto-CQ pause and the
// keyboard sender. A key that acts at the entry line and while sending is one
// action; where the two differ, the row's detail says how.
#pragma once

#include <string_view>
#include <vector>

#include "model/key_table.h"
#include "model/program.h"

namespace kolvarn {

KeyTable EntryLineKeys();
// Served between the timed steps of a message, and for the keys held back
// while a TU goes out.
KeyTable SendingKeys();
KeyTable AutoCqPauseKeys();
KeyTable KeyboardSenderKeys();

// Every mode's key table, these four and those of the modes below them (date
// and time entry, dialogs, the message and log editors, the setup screens and
// prompts), for the checks that hold for all of them.
std::vector<ModeKeyRows> AllModeKeyTables();

// A message with type-ahead: the keys typed meanwhile are served by SendingKeys.
void SendTypingAhead(Program& p, std::string_view text, int slot = msg::kNoSlot);

}  // namespace kolvarn
