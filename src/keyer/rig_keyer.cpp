/*
 * Flattens an expanded message into one string, hands it to the radio in a single call, then waits
 * for the time that text should take. RadioCwText fixes the text before anything is sent, so a
 * call edited during the wait no longer changes what goes out. RadioKeyingUs works out the wait
 * from the Morse table and the same speed the radio is given. Setting StopSending ends the wait
 * early when type-ahead is on.
 */
#include "keyer/rig_keyer.h"

#include <algorithm>
#include <charconv>

#include "keyer/morse.h"
#include "keyer/sender.h"

namespace kolvarn {
namespace {

// The range from '/' to 'Z' takes in the digits and the punctuation between them and the letters.
// Lower case fails, so it is dropped, not raised.
bool HasMorse(char c) { return c == ' ' || c == '"' || (c >= '/' && c <= 'Z'); }

// Until the deadline, or Esc: the keys typed meanwhile are served as they come.
void WaitServingKeys(Program& p, uint64_t deadline) {
  Keyboard& keys = p.platform.keyboard;
  if (!p.sender.TypeAhead) {
    // A key typed meanwhile waits for the end of the message.
    if (!p.keyer.StopSending && keys.WaitForKeyUntilUs(deadline)) p.platform.timer.WaitUntilUs(deadline);
    return;
  }
  // The stop flag is tested before each read, so once a served key sets it no further key is taken
  // from the keyboard.
  for (Key in; !p.keyer.StopSending && (in = NextInputFor(keys, p.sender.TypeAheadKeys, deadline)) != kNoInput;) {
    ServeInputWhileSending(p, in);
  }
}

}  // namespace

int WpmOfStep(int step) {
  // The clamp keeps the index inside the table. A label without leading digits leaves wpm at 0,
  // which RadioKeyingUs turns into no wait.
  const std::string_view label = kCwSpeedTable[static_cast<size_t>(std::clamp(step, 1, kSlowestStep))].Label;
  int wpm = 0;
  std::from_chars(label.data(), label.data() + label.size(), wpm);
  return wpm;
}

uint64_t RadioKeyingUs(std::string_view text, int wpm, const MorseTable& morse) {
  if (wpm <= 0) return 0;
  uint64_t dots = 0;
  for (const char c : text) {
    if (c == ' ') {
      dots += 4;  // with the three after the character before: seven
      continue;
    }
    const std::string_view pattern = MorsePattern(morse, static_cast<uint8_t>(c));
    // Each pattern digit is an element's length in dots, plus one dot of silence after it. A
    // pattern "13" gives 2 + 4, and the two added below make 8 dots: 480,000 us at 20 WpM.
    for (const char d : pattern) dots += static_cast<uint64_t>(d - '0') + 1;
    if (!pattern.empty()) dots += 2;
  }
  return dots * 1'200'000 / static_cast<uint64_t>(wpm);
}

std::string RadioCwText(const Program& p, const ExpandedMessage& message) {
  using Kind = MessagePart::Kind;
  std::string t;
  for (const MessagePart& part : message.parts) {
    switch (part.kind) {
      case Kind::kText:
      case Kind::kOwnCall: t += part.text; break;
      case Kind::kSentNumber: t += CutDigits(p, part.text); break;
      case Kind::kLiveCall: t += p.entry.Call.empty() ? p.op.LastCall : p.entry.Call; break;
      case Kind::kFaster:
      case Kind::kSlower: break;
    }
  }
  // Filtering comes last so that the inserted calls and number pass through it as well.
  std::erase_if(t, [](char c) { return !HasMorse(c); });
  return t;
}

// The radio switches itself to transmit (break-in): no PTT and no delay here.
void RigCwKeyer::Open(Program& /*p*/) const {}

void RigCwKeyer::Send(Program& p, const ExpandedMessage& message) const {
  const std::string text = RadioCwText(p, message);
  if (text.empty()) return;
  const int wpm = WpmOfStep(p.setup.SpeedIndex);
  p.platform.rig.SendMorse(text, wpm);
  WaitServingKeys(p, p.platform.timer.NowUs() + RadioKeyingUs(text, wpm, p.morse));
}

void RigCwKeyer::Close(Program& /*p*/, bool /*stay_on_air*/) const {}

void RigCwKeyer::Silence(Program& p) const { p.platform.rig.StopMorse(); }

void SendKeyboardCharacterThroughRadio(Program& p, uint8_t ch) {
  const char c = static_cast<char>(ch);
  // A blank passes HasMorse but is refused here, so it costs no wait.
  if (!HasMorse(c) || c == ' ') return;
  const int wpm = WpmOfStep(p.setup.SpeedIndex);
  const std::string text(1, c);
  p.platform.rig.SendMorse(text, wpm);
  p.platform.timer.WaitUntilUs(p.platform.timer.NowUs() + RadioKeyingUs(text, wpm, p.morse));
}

}  // namespace kolvarn
