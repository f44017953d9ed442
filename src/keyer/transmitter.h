// The transmitter seam: a message is expanded once into parts, and a back end
// sends them. Which back end a mode has is asked here, nowhere else.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/program.h"

namespace kolvarn {

// A message is at most this long, counted with its macros' marks and the text
// they stand for; whatever the expansion pushes beyond is dropped.
inline constexpr size_t kSentTextMax = 255;

struct MessagePart {
  enum class Kind : uint8_t {
    kText,        // stored text as it stands, blanks included
    kOwnCall,     // "$": Text is the own call
    kSentNumber,  // "#": Text is the sent number as logged (no digits cut)
    kLiveCall,    // "@": the call field as it stands while this part goes out,
                  // the last QSO's call when the field is empty by then
    kFaster,      // "+": the next word faster
    kSlower,      // "-": the next word slower
  };
  Kind kind = Kind::kText;
  std::string text;  // kText, kOwnCall, kSentNumber only

  bool operator==(const MessagePart&) const = default;
};

// What a message says about the contact it belongs to: "TEST" calls CQ, "DE"
// answers one.
enum class ModeCue : uint8_t { kNone, kCq, kSearchAndPounce };

struct ExpandedMessage {
  ModeCue cue = ModeCue::kNone;
  int slot = msg::kNoSlot;  // the stored message it came from (its recording)
  std::vector<MessagePart> parts;
};

// Expands a stored text for the entry line as it stands now. The sent number is
// the one of the QSO being worked, or the last logged one once both fields are
// empty.
ExpandedMessage ExpandMessage(const Program& p, std::string_view text, int slot = msg::kNoSlot);

// A back end that puts a message on the air. SendMessage drives it: Open, then
// Send, then Close, and Silence whenever Esc is pressed meanwhile.
//
// While it sends, a back end serves every key typed meanwhile through
// HandleKeyWhileSending, as soon as it is typed, when SenderState::TypeAhead
// is on (otherwise the keyboard waits until the end), and it returns from Send
// as soon as KeyerState::StopSending comes on.
class Transmitter {
 public:
  Transmitter() = default;
  Transmitter(const Transmitter&) = delete;
  Transmitter& operator=(const Transmitter&) = delete;
  virtual ~Transmitter() = default;

  // On the air (PTT and its delay): the first sound follows at once.
  virtual void Open(Program& p) const = 0;
  // The parts in order, until the last went out or StopSending came on.
  virtual void Send(Program& p, const ExpandedMessage& message) const = 0;
  // Silent, and off the air unless stay_on_air (a queued message follows).
  virtual void Close(Program& p, bool stay_on_air) const = 0;
  // Esc: silent at once, in the middle of whatever sounds.
  virtual void Silence(Program& p) const = 0;
};

// The sent number as it is keyed: its 0, 1 and 9 sent as the operator set
// (T for 0, say).
std::string CutDigits(const Program& p, std::string number);

// The back end of the current mode, or none (nothing is sent in that mode).
const Transmitter* TransmitterFor(const Program& p);
bool HasTransmitter(const Program& p);
// Whether the ZOTA Enter style sends its messages in the current mode: always
// in CW, in SSB only when the settings ask for it.
bool EnterStyleSends(const Program& p);

}  // namespace kolvarn
