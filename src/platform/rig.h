// The radio as the program sees it: the last finished reading of its VFO.
// Reading a radio over CAT can take hundreds of milliseconds, so a realisation
// talks to it elsewhere (its own thread) and Latest() only hands over what it
// has; it never waits for the radio.
#pragma once

#include <cstdint>
#include <string>

namespace kolvarn {

enum class RigMode : uint8_t { kUnknown, kCw, kCwReverse, kUsb, kLsb, kOther };

struct RigReading {
  enum class State : uint8_t {
    kNone,     // no radio configured
    kWaiting,  // configured, no answer yet
    kOk,       // frequency and mode are the radio's
    kFault,    // the radio does not answer; fault says why
  };
  State state = State::kNone;
  uint64_t frequency_hz = 0;
  RigMode mode = RigMode::kUnknown;
  std::string fault;
  // Why the radio did not key the last CW text given to it; empty when it did.
  std::string keyer_fault;
  // Steps whenever anything above changes, so a caller can tell news at a glance.
  uint32_t serial = 0;
  // When the radio was asked for this reading (the Timer's clock, microseconds;
  // 0 before any answer). It moves on with every answer, news or not.
  uint64_t asked_at_us = 0;
};

class Rig {
 public:
  virtual ~Rig() = default;
  virtual RigReading Latest() = 0;
  // The serial of the latest reading: a look for news that is cheap enough for
  // every turn of the key wait.
  virtual uint32_t Serial() { return Latest().serial; }
  // Asks the radio at once instead of at the next poll; never waits.
  virtual void RequestReading() {}
  // The radio's own CW keyer is to send the messages (as the settings ask).
  virtual bool KeysCw() { return false; }
  // Hands the radio's keyer a text to send at wpm words per minute, after any
  // given before; StopMorse drops what was given and stops it at once. Neither
  // waits for the radio.
  virtual void SendMorse(const std::string& text, int wpm) {
    (void)text;
    (void)wpm;
  }
  virtual void StopMorse() {}
  // The radio's PTT over CAT is to key the voice messages (as the settings ask).
  virtual bool KeysPtt() { return false; }
  // Asks the radio to transmit or receive; never waits for it.
  virtual void SetPtt(bool on) { (void)on; }
  // Waits until a reading asked for at or after `since_us` has come, or the
  // deadline; true when it has. Without a radio there is nothing to wait for.
  virtual bool AwaitReadingAskedSince(uint64_t since_us, uint64_t deadline_us) {
    (void)since_us;
    (void)deadline_us;
    return false;
  }
};

// No radio: the program works with manual band and mode.
class NoRig final : public Rig {
 public:
  RigReading Latest() override { return {}; }
  uint32_t Serial() override { return 0; }
};

}  // namespace kolvarn
