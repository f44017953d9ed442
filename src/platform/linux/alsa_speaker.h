// The sidetone and beeps through ALSA: a sine at the asked frequency, shaped
// by raised-cosine rise and fall ramps so that keying makes no clicks. A thread
// writes short periods paced by the monotonic clock, so a device that does not
// keep real time (a file or null plug-in) still gets samples at the real rate.
// Tone changes take effect a fixed few milliseconds after they are asked for,
// on the exact sample. With no usable device the speaker is silent, never an
// error: Problem() says why, for the program to tell the operator once. When
// nothing has sounded for a while the thread sleeps.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"

namespace kolvarn::linux_platform {

// The tone generator, apart from the device: one sample at a time.
class ToneShaper {
 public:
  static constexpr unsigned kRate = 48000;
  static constexpr unsigned kRampSamples = kRate * 45 / 10000;  // 4.5 ms

  void Set(unsigned hz) { hz_ = hz; }  // 0 = off (falls along the ramp)
  int16_t Next();
  bool Silent() const { return ramp_ == 0 && hz_ == 0; }

 private:
  unsigned hz_ = 0;
  unsigned sounding_hz_ = 0;
  unsigned ramp_ = 0;  // 0 .. kRampSamples
  double phase_ = 0;
};

class AlsaSpeaker : public Speaker {
 public:
  // device: an ALSA PCM name ("default", "plughw:0", "file:FILE=x.raw,FORMAT=raw"),
  // or "none" for silence. The device is opened here, so a problem is known at once.
  explicit AlsaSpeaker(std::string device);
  ~AlsaSpeaker() override;
  AlsaSpeaker(const AlsaSpeaker&) = delete;
  AlsaSpeaker& operator=(const AlsaSpeaker&) = delete;

  void ToneOn(unsigned hz) override;
  void ToneOff() override;

  // Empty while the device plays (or with "none"); otherwise which device failed,
  // why, and that the tones are silent from then on.
  std::string Problem() const;

 private:
  struct Change {
    uint64_t at_us;
    unsigned hz;
  };
  void Run(void* device);  // ALSA's snd_pcm_t, kept out of this header
  void Push(unsigned hz);
  void Die(const std::string& problem);  // with mutex_ held

  std::string device_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Change> changes_;
  bool stop_ = false;
  bool dead_ = false;  // no device: tone requests are dropped
  std::string problem_;
  std::thread thread_;
};

}  // namespace kolvarn::linux_platform
