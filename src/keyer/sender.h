// Keying output: the port, the Morse sender and its timing.
#pragma once

#include <cstdint>
#include <string_view>

#include "model/program.h"

namespace kolvarn {

inline constexpr unsigned kSidetoneHz = 588;

// Dot time of a speed step (clamped to 1..22), in microseconds.
uint64_t DotUs(int step);

void SetUpKeyerPort(Program& p);
void SendMessage(Program& p, std::string_view text, bool allow_type_ahead);
// One character of the message going out, at its current step, with polling.
void SendCharacter(Program& p, uint8_t ch);
// One character typed in the keyboard sender, at the operator's step, no polling.
void SendKeyboardCharacter(Program& p, uint8_t ch);
// Serves one waiting key between the timed steps of a message.
void HandleKeyWhileSending(Program& p);

void KeyDown(Program& p);  // PTT on, key down
void KeyUp(Program& p);    // PTT on, key up
void PttOff(Program& p);   // PTT off, key up

}  // namespace kolvarn
