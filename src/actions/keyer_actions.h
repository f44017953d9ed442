// Operations on the keyer's settings of the run, each showing its label.
#pragma once

#include "model/program.h"

namespace kolvarn {

// CQ or search-and-pounce; only the ZOTA style has the two (BRIK: nothing changes).
void SetCqMode(Program& p, bool on);
// The keyboard sender or the function-key messages in use.
void SetSenderMode(Program& p, bool keyboard);
// Lights the sender label while CW goes out, and puts it back. Leaves the
// window, colours and cursor as they were: sending happens with the entry
// line's window and cursor in use.
void SetSendingSign(Program& p, bool on);
// Ctrl+Ins: the other Enter style (ZOTA or BRIK), which starts in S&P.
void ToggleEnterStyle(Program& p);
enum SpeedStep : int { kShowSpeed = 0, kFaster = 1, kSlower = 2 };
// One speed step faster or slower (within the table), or the speed as it is.
void ChangeSpeed(Program& p, int direction);

}  // namespace kolvarn
