// The keyer's tables and its port.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/key_table.h"
#include "platform/keys.h"

#include "platform/platform.h"

namespace kolvarn {

// Patterns for codes 34..90: '1' dot, '3' dash; empty = no Morse form.
struct MorseTable {
  std::array<std::string, 91> Pattern;

  bool operator==(const MorseTable&) const = default;
};

// The message slots, named by the key that sends them: 1..10 the function
// keys, then the keys of the entry line. A queued PendingCommand names the slot
// it sends, or is kQueuedEnter.
namespace msg {
inline constexpr int kNoSlot = 0;  // a text built or typed, not a stored message
inline constexpr int kF1 = 1, kF2 = 2, kF3 = 3, kF4 = 4, kF5 = 5;
inline constexpr int kF6 = 6, kF7 = 7, kF8 = 8, kF9 = 9, kF10 = 10;
inline constexpr int kPlus = 11;       // "+" and "=": TU and log
inline constexpr int kMinus = 12;      // "-" and "_"
inline constexpr int kBackslash = 13;  // "\" and "|"
inline constexpr int kTilde = 14;      // "`" and "~"; queued by "," and the double quote
inline constexpr int kIns = 15;        // F5 and F2 together
inline constexpr uint8_t kQueuedEnter = 20;
}  // namespace msg

// Slots 1..15 (slot 15 derived from 5 and 2); at most 18 characters each.
struct CwMessages {
  std::array<std::string, 16> Slot;

  bool operator==(const CwMessages&) const = default;
};

struct KeyerPort {
  std::unique_ptr<KeyingLine> Line;  // null for NONE (or a port that did not open)
  uint8_t IdleValue = 0;
  uint8_t PttValue = 0;
  uint8_t KeyDownValue = 0;
};

// One speed step: its dot time and the label shown before " WpM".
struct CwSpeedStep {
  uint8_t DotMs;
  std::string_view Label;
};

inline constexpr int kSlowestStep = 22;

// Step 1 is the fastest; index 0 is unused. The dot times are fixed values,
// not 1200 / WpM, so the labels are round figures.
inline constexpr std::array<CwSpeedStep, kSlowestStep + 1> kCwSpeedTable{{
    {0, ""},     {18, "48"}, {19, "46"}, {20, "44"}, {21, "42"}, {22, "40"},
    {23, "38"},  {24, "36"}, {25, "34"}, {26, "32"}, {28, "30"}, {30, "28"},
    {32, "26"},  {34, "24"}, {37, "22"}, {40, "20"}, {45, "18"}, {48, "16"},
    {53, "14"},  {59, "12"}, {68, "10"}, {80, "8"},  {96, "6"},
}};

// The state of the message going out, read by the keys served while it sends.
struct SenderState {
  bool Active = false;     // inside SendMessage
  bool TypeAhead = false;  // keys are served between the timed steps
  KeyTable TypeAheadKeys;  // by this table, given with the message
  uint8_t Step = 14;       // current speed step of the message
  uint64_t GridUs = 0;     // the ideal instant the last timed step ended
  bool ToneOn = false;
  bool KeyboardLabel = false;  // the status line names the keyboard sender
  bool SignLit = false;        // the sender label is lit: CW is going out
  std::string KeyedText;       // the CW keyed so far, shown while it goes out
  // A file that gets every character as it is keyed, a line per message (for
  // tests that compare what went out with what was logged); empty: none.
  std::string TraceFile;
  bool KeyboardSenderOn = false;  // the keyboard sender takes the keys
  // While the message before a QSO is logged goes out (TU), the keys that edit
  // the entry line wait here: they belong to the next entry line.
  bool HoldEntryKeys = false;
  std::vector<Key> HeldEntryKeys;
  // The voice keyer holds PTT (through the next queued message too).
  bool VoicePttOn = false;

  // The type-ahead table is the same when it is the same table.
  bool operator==(const SenderState& o) const {
    return Active == o.Active && TypeAhead == o.TypeAhead && TypeAheadKeys.data() == o.TypeAheadKeys.data() &&
           TypeAheadKeys.size() == o.TypeAheadKeys.size() && Step == o.Step && GridUs == o.GridUs &&
           ToneOn == o.ToneOn && KeyboardLabel == o.KeyboardLabel && SignLit == o.SignLit &&
           HoldEntryKeys == o.HoldEntryKeys && HeldEntryKeys == o.HeldEntryKeys;
  }
};

}  // namespace kolvarn
