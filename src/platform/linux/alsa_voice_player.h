// Recordings played on an ALSA device by a thread of its own. Any format
// libsndfile reads is played as 16-bit samples at the file's own rate and
// channels; the device's plug layer converts them to what the card takes.
// The thread keeps only a few milliseconds ahead of the clock, so Stop is
// heard at once and a device that does not keep time (a capture file) still
// gets the samples at their pace.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/voice.h"

namespace kolvarn::linux_platform {

class AlsaVoicePlayer final : public VoicePlayer {
 public:
  // How far the samples written run ahead of the clock.
  static constexpr uint64_t kAheadUs = 15'000;

  // `ended` runs on the player's thread when a message has been played out or
  // stopped (to wake the main thread's wait).
  explicit AlsaVoicePlayer(std::string device, std::function<void()> ended = {});
  ~AlsaVoicePlayer() override;

  std::string Check(const std::vector<std::string>& files) override;
  bool Play(const std::vector<std::string>& files, std::string& why) override;
  bool Playing() override;
  void Stop() override;
  std::string Problem() override;

 private:
  void Run();
  // Plays one file to its end or until stopped; false when stopped or failed.
  bool PlayFile(void* pcm, const std::string& file, std::unique_lock<std::mutex>& lock);

  std::string device_;
  std::function<void()> ended_;
  void* pcm_ = nullptr;      // snd_pcm_t*, open for the whole run
  std::string open_error_;   // why the device did not open
  std::string problem_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<std::string> files_;  // the message asked for, not yet taken
  bool asked_ = false;
  bool playing_ = false;
  bool stop_ = false;  // Stop: drop what plays
  bool quit_ = false;
  std::thread thread_;
};

}  // namespace kolvarn::linux_platform
