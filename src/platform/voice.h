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

// A message recorded from the voice device (the microphone on the radio's
// sound card). Nothing is written until the recording is kept, and then whole:
// a good recording is never half-written over.
class VoiceRecorder {
 public:
  VoiceRecorder() = default;
  VoiceRecorder(const VoiceRecorder&) = delete;
  VoiceRecorder& operator=(const VoiceRecorder&) = delete;
  virtual ~VoiceRecorder() = default;

  // Starts recording; false, and why, when the device cannot record.
  virtual bool Start(std::string& why) = 0;
  // The loudest sample of the last 50 ms, 0..100 (the level meter).
  virtual int Level() = 0;
  // Ends the recording and writes it as a WAV file under `path` (temporary
  // file, fsync, rename); false, and why, when it could not be written.
  virtual bool Keep(const std::string& path, std::string& why) = 0;
  // Ends the recording; nothing is written.
  virtual void Cancel() = 0;
};

}  // namespace kolvarn
