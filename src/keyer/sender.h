// Sending a message: the sender drives the transmitter of the current mode and
// serves the keys typed while it sends.
#pragma once

#include <cstdint>
#include <string_view>

#include "model/program.h"

namespace kolvarn {

// Sends text through the mode's transmitter, in OPERATING only; with
// allow_type_ahead the keys typed meanwhile are served as they come.
void SendMessage(Program& p, std::string_view text, bool allow_type_ahead);
// Esc while sending: the message ends at its next step, and is silent at once.
void StopSendingNow(Program& p);
// Serves one waiting key between the timed steps of a message.
void HandleKeyWhileSending(Program& p);

}  // namespace kolvarn
