// Keying output: the port, the Morse sender and its timing.
#pragma once

#include <string_view>

#include "core/program.h"

namespace kolvarn {

void SetUpKeyerPort(Program& p);
void SendMessage(Program& p, std::string_view text, bool allow_type_ahead);
void KeyDown(Program& p);
void KeyUp(Program& p);
void PttOff(Program& p);

}  // namespace kolvarn
