// Recording from an ALSA capture device by a thread of its own: 16-bit mono
// at 16 kHz (the device's plug layer converts), held in memory (at most
// kMaxSeconds) and written as a WAV file by libsndfile only when kept. The
// thread reads no faster than the clock, so a source that does not keep time
// (a file) gives the samples of the time that passed.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/voice.h"

namespace kolvarn::linux_platform {

class AlsaVoiceRecorder final : public VoiceRecorder {
 public:
  static constexpr int kRate = 16000;
  static constexpr int kMaxSeconds = 60;

  explicit AlsaVoiceRecorder(std::string device) : device_(std::move(device)) {}
  ~AlsaVoiceRecorder() override { Cancel(); }

  bool Start(std::string& why) override;
  int Level() override { return level_.load(); }
  bool Keep(const std::string& path, std::string& why) override;
  void Cancel() override;

 private:
  void Run(void* pcm);
  // Ends the thread and closes the device; the samples stay.
  void Finish();

  std::string device_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::thread thread_;
  std::vector<int16_t> samples_;
  std::string problem_;  // why the device stopped giving samples
  std::atomic<int> level_{0};
};

// A WAV file (16-bit PCM) of these samples, as bytes; empty when it could not be made.
std::string WavBytes(const std::vector<int16_t>& samples, int rate);

}  // namespace kolvarn::linux_platform
