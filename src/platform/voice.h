// Recorded messages on the voice device (typically the radio's own USB sound
// card), one file after another. Playing never waits: the caller asks whether
// the last sample has been played out, and Stop silences at once.
#pragma once

#include <string>
#include <vector>

namespace kolvarn {

class VoicePlayer {
 public:
  VoicePlayer() = default;
  VoicePlayer(const VoicePlayer&) = delete;
  VoicePlayer& operator=(const VoicePlayer&) = delete;
  virtual ~VoicePlayer() = default;

  // Empty when every file can be read and played; otherwise what is wrong,
  // naming the file or the device.
  virtual std::string Check(const std::vector<std::string>& files) = 0;
  // Starts the files in order, stopping whatever still plays; false, and why,
  // when the device or a file fails (nothing is played then).
  virtual bool Play(const std::vector<std::string>& files, std::string& why) = 0;
  // True until the last sample has been played out, not merely queued.
  virtual bool Playing() = 0;
  // Silent within a few milliseconds; Playing() is false once it returns.
  virtual void Stop() = 0;
  // Why the last message ended before its end (the device refused a file's
  // rate, or went away); empty when it played out or was stopped.
  virtual std::string Problem() = 0;
};

}  // namespace kolvarn
