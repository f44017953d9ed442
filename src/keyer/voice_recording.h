// Recording the SSB messages from the microphone of the voice device, one
// slot at a time, in a dialog over the rows of the needed multipliers: a level
// meter while it records, Enter keeps, Esc cancels, and a recording can be
// played back (on the voice device, without PTT) to be heard before use.
#pragma once

#include "model/program.h"

namespace kolvarn {

// Alt+T in SSB: the dialog; it returns when the operator leaves it with Esc.
void RecordVoiceMessages(Program& p);
bool CanRecordVoice(const Program& p);

}  // namespace kolvarn
