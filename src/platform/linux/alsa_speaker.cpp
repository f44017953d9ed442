#include "platform/linux/alsa_speaker.h"

#include <alsa/asoundlib.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>

#include "platform/linux/monotonic_clock.h"
#include "platform/linux/system_services.h"

namespace kolvarn::linux_platform {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kAmplitude = 0.5 * 32767;
constexpr snd_pcm_uframes_t kPeriod = 64;       // 1.3 ms at 48 kHz
constexpr snd_pcm_uframes_t kAhead = 3 * kPeriod;  // written ahead of real time at most
// A change asked at time t sounds from t + kDelay: by then its samples cannot
// have been written yet, so every edge lands on its exact sample.
constexpr uint64_t kDelayUs = (kAhead + kPeriod) * 1000000ull / ToneShaper::kRate;
constexpr uint64_t kIdleAfterUs = 3000000;  // silence this long: stop and sleep

// ALSA's own messages would land on the operator's screen.
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

// The device ready for 48 kHz 16-bit mono, or nullptr and why not.
snd_pcm_t* OpenPcm(const std::string& device, std::string& why) {
  snd_lib_error_set_handler(QuietAlsa);
  snd_pcm_t* pcm = nullptr;
  if (const int err = snd_pcm_open(&pcm, device.c_str(), SND_PCM_STREAM_PLAYBACK, 0); err < 0) {
    why = snd_strerror(err);
    return nullptr;
  }
  snd_pcm_hw_params_t* hw = nullptr;
  snd_pcm_hw_params_alloca(&hw);
  unsigned rate = ToneShaper::kRate;
  snd_pcm_uframes_t period = kPeriod;
  snd_pcm_uframes_t buffer = 8 * kPeriod;
  int dir = 0;
  if (snd_pcm_hw_params_any(pcm, hw) < 0 ||
      snd_pcm_hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED) < 0 ||
      snd_pcm_hw_params_set_format(pcm, hw, SND_PCM_FORMAT_S16_LE) < 0 ||
      snd_pcm_hw_params_set_channels(pcm, hw, 1) < 0 ||
      snd_pcm_hw_params_set_rate(pcm, hw, rate, 0) < 0 ||
      snd_pcm_hw_params_set_period_size_near(pcm, hw, &period, &dir) < 0 ||
      snd_pcm_hw_params_set_buffer_size_near(pcm, hw, &buffer) < 0 || snd_pcm_hw_params(pcm, hw) < 0) {
    why = "it does not play 48000 Hz 16-bit mono";
    snd_pcm_close(pcm);
    return nullptr;
  }
  snd_pcm_sw_params_t* sw = nullptr;
  snd_pcm_sw_params_alloca(&sw);
  if (snd_pcm_sw_params_current(pcm, sw) == 0) {
    snd_pcm_sw_params_set_start_threshold(pcm, sw, kPeriod);
    snd_pcm_sw_params_set_avail_min(pcm, sw, kPeriod);
    snd_pcm_sw_params(pcm, sw);
  }
  return pcm;
}

}  // namespace

int16_t ToneShaper::Next() {
  if (hz_ != 0) {
    if (ramp_ == 0) phase_ = 0;  // a new tone starts at a zero crossing
    sounding_hz_ = hz_;
    if (ramp_ < kRampSamples) ++ramp_;
  } else if (ramp_ > 0) {
    --ramp_;
  }
  if (ramp_ == 0) return 0;
  const double envelope = 0.5 - 0.5 * std::cos(kPi * ramp_ / kRampSamples);
  const double s = std::sin(phase_) * envelope * kAmplitude;
  phase_ += 2 * kPi * sounding_hz_ / kRate;
  if (phase_ > 2 * kPi) phase_ -= 2 * kPi;
  return static_cast<int16_t>(std::lround(s));
}

AlsaSpeaker::AlsaSpeaker(std::string device) : device_(std::move(device)) {
  if (device_.empty() || device_ == "none") {
    dead_ = true;
    return;
  }
  std::string why;
  snd_pcm_t* pcm = OpenPcm(device_, why);
  if (!pcm) {
    Die("cannot be opened: " + why);
    return;
  }
  thread_ = std::thread([this, pcm] { Run(pcm); });
}

void AlsaSpeaker::Die(const std::string& problem) {
  dead_ = true;
  changes_.clear();
  problem_ = "sound device AUDIO = " + device_ + " " + problem +
             "; the sidetone and beeps are silent (as with AUDIO = none)";
}

std::string AlsaSpeaker::Problem() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return problem_;
}

AlsaSpeaker::~AlsaSpeaker() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void AlsaSpeaker::Push(unsigned hz) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (dead_) return;
    if (!changes_.empty() && changes_.back().hz == hz) return;
    changes_.push_back({MonotonicUs() + kDelayUs, hz});
  }
  wake_.notify_one();
}

void AlsaSpeaker::ToneOn(unsigned hz) { Push(hz); }
void AlsaSpeaker::ToneOff() { Push(0); }

void AlsaSpeaker::Run(void* device) {
  // The sidetone follows the key within a period: above every ordinary task a
  // busy machine cannot leave the device without samples; one step under the
  // main thread, it never delays a keying edge.
  JoinRealTime(1);
  snd_pcm_t* pcm = static_cast<snd_pcm_t*>(device);
  ToneShaper shaper;
  std::vector<int16_t> buf(kPeriod);
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    // Idle: sleep until a tone is asked for.
    wake_.wait(lock, [this] { return stop_ || !changes_.empty(); });
    if (stop_) break;
    snd_pcm_prepare(pcm);
    uint64_t t0 = MonotonicUs();  // real time of sample 0
    uint64_t written = 0;
    uint64_t last_sound_us = t0;
    while (!stop_) {
      // Fill one period, applying each change on its sample.
      for (snd_pcm_uframes_t i = 0; i < kPeriod; ++i) {
        const uint64_t at = t0 + (written + i) * 1000000ull / ToneShaper::kRate;
        while (!changes_.empty() && changes_.front().at_us <= at) {
          shaper.Set(changes_.front().hz);
          changes_.pop_front();
        }
        buf[i] = shaper.Next();
      }
      const bool silent = shaper.Silent();
      lock.unlock();
      snd_pcm_sframes_t n = snd_pcm_writei(pcm, buf.data(), kPeriod);
      if (n < 0) n = snd_pcm_recover(pcm, static_cast<int>(n), 1);
      lock.lock();
      if (n < 0) {  // the device went away: silence from now on
        Die(std::string("stopped playing: ") + snd_strerror(static_cast<int>(n)));
        snd_pcm_close(pcm);
        return;
      }
      written += kPeriod;
      const uint64_t now = MonotonicUs();
      if (!silent) last_sound_us = now;
      const uint64_t behind_limit = t0 + (written + 8 * kPeriod) * 1000000ull / ToneShaper::kRate;
      if (now > behind_limit) {  // stalled (or an underrun): pick up from now
        t0 = now - written * 1000000ull / ToneShaper::kRate;
      }
      if (silent && changes_.empty() && now - last_sound_us > kIdleAfterUs) break;
      const uint64_t next = t0 + (written - std::min<uint64_t>(written, kAhead)) * 1000000ull / ToneShaper::kRate;
      if (next > now) {
        lock.unlock();
        SleepUntilMonotonicUs(next);
        lock.lock();
      }
    }
    if (stop_) break;
    snd_pcm_drop(pcm);
  }
  lock.unlock();
  snd_pcm_drop(pcm);
  snd_pcm_close(pcm);
}

}  // namespace kolvarn::linux_platform
