// The CW back end: the keying port, the Morse element timing and the sidetone.
#pragma once

#include <cstdint>
#include <string>

#include "keyer/transmitter.h"
#include "model/program.h"

namespace kolvarn {

inline constexpr unsigned kSidetoneHz = 588;

// Dot time of a speed step (clamped to 1..22), in microseconds.
uint64_t DotUs(int step);

void SetUpKeyerPort(Program& p);

// Keys a message on the port with the sidetone, character by character, on a
// grid of dot times of the message's current step.
class CwKeyer final : public Transmitter {
 public:
  void Open(Program& p) const override;
  void Send(Program& p, const ExpandedMessage& message) const override;
  void Close(Program& p, bool stay_on_air) const override;
  void Silence(Program& p) const override;
};

// The message as the keyer walks it: the stored text with the marks "$", "#",
// "@", "+", "-" left in place (silent, but they steer the speed) and the own
// call and the sent number after their marks, the number's digits cut as set.
std::string CwText(const Program& p, const ExpandedMessage& message);

// One character of the message going out, at its current step, with polling.
void SendCharacter(Program& p, uint8_t ch);
// One character typed in the keyboard sender, at the operator's step, no polling.
void SendKeyboardCharacter(Program& p, uint8_t ch);

void KeyDown(Program& p);  // PTT on, key down
void KeyUp(Program& p);    // PTT on, key up
void PttOff(Program& p);   // PTT off, key up

}  // namespace kolvarn
