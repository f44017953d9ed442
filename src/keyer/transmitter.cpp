/*
 * Breaks a stored text into typed parts within one length budget, and picks the back end that will
 * send them. ExpandMessage copies the own call and the number at once but leaves the live call as
 * an empty part, which the back end fills in when it gets there. HasTransmitter and
 * EnterStyleSends both rest on TransmitterFor, so the mode is judged in one place.
 */
#include "keyer/transmitter.h"

#include "keyer/cw_keyer.h"
#include "keyer/rig_keyer.h"
#include "keyer/voice_keyer.h"

namespace kolvarn {

namespace {

using Kind = MessagePart::Kind;

class Expansion {
 public:
  explicit Expansion(ExpandedMessage& out) : out_(out) {}

  void Literal(char c) {
    if (!Take(1)) return;
    // Neighbouring plain characters share one text part; a mark between them starts a new one.
    if (out_.parts.empty() || out_.parts.back().kind != Kind::kText) out_.parts.push_back({});
    out_.parts.back().text += c;
  }

  // A mark ("$", "#", "@", "+", "-") and the text it stands for, which is cut
  // where the message is full.
  void Macro(Kind kind, std::string_view text = {}) {
    // The mark costs one character before its text is measured: with 5 left, a six-letter call is
    // cut to 4 and the message is full.
    if (!Take(1)) return;
    text = text.substr(0, room_);
    room_ -= text.size();
    out_.parts.push_back({kind, std::string(text)});
  }

 private:
  bool Take(size_t n) {
    if (room_ < n) return false;
    room_ -= n;
    return true;
  }

  ExpandedMessage& out_;
  size_t room_ = kSentTextMax;
};

}  // namespace

ExpandedMessage ExpandMessage(const Program& p, std::string_view text, int slot) {
  text = text.substr(0, kSentTextMax);
  ExpandedMessage m;
  m.slot = slot;
  // TEST is looked for first, so a text with both words, such as "TEST DE $", calls CQ.
  if (text.find("TEST") != std::string_view::npos) {
    m.cue = ModeCue::kCq;
  } else if (text.find("DE") != std::string_view::npos) {
    m.cue = ModeCue::kSearchAndPounce;
  }
  const bool working = !p.entry.Call.empty() || !p.entry.Rcvd.empty();
  const std::string& number = working ? p.setup.SentNumber : p.op.LastSent;
  Expansion e(m);
  for (const char c : text) {
    switch (c) {
      case '$': e.Macro(Kind::kOwnCall, p.setup.OwnCall); break;
      case '#': e.Macro(Kind::kSentNumber, number); break;
      case '@': e.Macro(Kind::kLiveCall); break;
      case '+': e.Macro(Kind::kFaster); break;
      case '-': e.Macro(Kind::kSlower); break;
      default: e.Literal(c); break;
    }
  }
  return m;
}

// Works on its own copy, so the number in the parts stays as logged. The else chain changes a
// character at most once, even if its replacement is itself a 0, 1 or 9.
std::string CutDigits(const Program& p, std::string number) {
  for (char& c : number) {
    if (c == '0') c = p.setup.SendZeroAs;
    else if (c == '1') c = p.setup.SendOneAs;
    else if (c == '9') c = p.setup.SendNineAs;
  }
  return number;
}

const Transmitter* TransmitterFor(const Program& p) {
  // Stateless: what it keys with lives in the Program.
  static const CwKeyer cw;
  static const RigCwKeyer radio;
  static const VoiceKeyer voice;
  // SSB without a player has no back end, so SendMessage returns before it changes any state.
  if (p.setup.Mode == kSsb) return p.platform.voice.player != nullptr ? &voice : nullptr;
  if (p.setup.Mode != kCw) return nullptr;
  return p.platform.rig.KeysCw() ? static_cast<const Transmitter*>(&radio) : &cw;
}

bool HasTransmitter(const Program& p) { return TransmitterFor(p) != nullptr; }

bool EnterStyleSends(const Program& p) {
  return HasTransmitter(p) && (p.setup.Mode == kCw || p.platform.voice.enter_sends);
}

}  // namespace kolvarn
