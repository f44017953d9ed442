// The SSB back end: a stored message plays its recording from the contest
// folder, and the own call, the sent number and the typed call are spoken from
// one recording per character. PTT is the keying port's, as for CW, or the
// radio's by CAT when the settings ask for it.
#pragma once

#include <string>
#include <vector>

#include "keyer/transmitter.h"
#include "model/program.h"

namespace kolvarn {

// The recording of a stored message: voice/F1.wav .. voice/F10.wav, and
// voice/PLUS.wav, MINUS.wav, BACKSLASH.wav, TILDE.wav, INS.wav for the
// messages of "+", "-", "\", "~" and Ins. Empty for kNoSlot.
std::string VoiceFileOfSlot(int slot);
// The spoken form of one character: voice/chars/A.wav (phonetic), voice/chars/5.wav,
// voice/chars/SLASH.wav; empty for a character that is not spoken.
std::string VoiceFileOfCharacter(char c);

// What a message plays, in order: the slot's recording where the message's
// first stored text stands (later stored text is in that recording too), and
// the characters of "$", "#" and "@" where their marks stand. The typed call is
// the call field as it stands now, the last QSO's call when it is empty.
std::vector<std::string> VoiceFiles(const Program& p, const ExpandedMessage& message);

class VoiceKeyer final : public Transmitter {
 public:
  // Nothing yet: PTT comes on only once every file of the message is known to play.
  void Open(Program& p) const override;
  void Send(Program& p, const ExpandedMessage& message) const override;
  void Close(Program& p, bool stay_on_air) const override;
  void Silence(Program& p) const override;
};

}  // namespace kolvarn
