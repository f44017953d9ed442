#include "platform/linux/alsa_voice_player.h"

#include <alsa/asoundlib.h>
#include <sndfile.h>

#include <algorithm>
#include <chrono>

#include "platform/linux/monotonic_clock.h"
#include "platform/linux/system_services.h"

namespace kolvarn::linux_platform {
namespace {

// ALSA's own messages would land on the operator's screen.
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

constexpr uint64_t kChunkUs = 5'000;
// The device's own buffer; the pacing keeps far less than this in it.
constexpr unsigned kDeviceLatencyUs = 100'000;

struct SoundFile {
  SNDFILE* file = nullptr;
  SF_INFO info{};
  explicit SoundFile(const std::string& path) { file = sf_open(path.c_str(), SFM_READ, &info); }
  ~SoundFile() {
    if (file != nullptr) sf_close(file);
  }
  SoundFile(const SoundFile&) = delete;
  SoundFile& operator=(const SoundFile&) = delete;
  // Empty when it can be played, otherwise why not.
  std::string Problem(const std::string& path) const {
    if (file == nullptr) return "cannot read " + path + ": " + sf_strerror(nullptr);
    if (info.channels < 1 || info.channels > 2) return path + " has " + std::to_string(info.channels) + " channels";
    if (info.samplerate < 1000 || info.samplerate > 192000) return path + " has no usable sample rate";
    return {};
  }
};

// Whether the device takes the file as it is (16-bit samples at the file's
// rate and channels), asked of the device before anything is keyed; empty
// when it does, or when the device cannot say while it is set up.
std::string Refused(snd_pcm_t* pcm, const std::string& device, const std::string& path, const SF_INFO& info) {
  snd_pcm_hw_params_t* hw = nullptr;
  snd_pcm_hw_params_alloca(&hw);
  if (snd_pcm_hw_params_any(pcm, hw) < 0) return {};
  const bool takes = snd_pcm_hw_params_test_format(pcm, hw, SND_PCM_FORMAT_S16_LE) == 0 &&
                     snd_pcm_hw_params_test_channels(pcm, hw, static_cast<unsigned>(info.channels)) == 0 &&
                     snd_pcm_hw_params_test_rate(pcm, hw, static_cast<unsigned>(info.samplerate), 0) == 0;
  if (takes) return {};
  return "voice device " + device + " does not play " + path + " (" + std::to_string(info.samplerate) + " Hz, " +
         std::to_string(info.channels) + " channels): use a plughw: or plug device";
}

uint64_t UsOf(uint64_t frames, int rate) { return frames * 1'000'000ull / static_cast<uint64_t>(rate); }

}  // namespace

AlsaVoicePlayer::AlsaVoicePlayer(std::string device, std::function<void()> ended)
    : device_(std::move(device)), ended_(std::move(ended)) {
  snd_lib_error_set_handler(QuietAlsa);
  snd_pcm_t* pcm = nullptr;
  if (const int err = snd_pcm_open(&pcm, device_.c_str(), SND_PCM_STREAM_PLAYBACK, 0); err < 0) {
    open_error_ = "voice device " + device_ + " cannot be opened: " + snd_strerror(err);
    return;
  }
  pcm_ = pcm;
  thread_ = std::thread([this] { Run(); });
}

AlsaVoicePlayer::~AlsaVoicePlayer() {
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
    stop_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
  if (pcm_ != nullptr) snd_pcm_close(static_cast<snd_pcm_t*>(pcm_));
}

std::string AlsaVoicePlayer::Check(const std::vector<std::string>& files) {
  if (!open_error_.empty()) return open_error_;
  std::unique_lock lock(mutex_);
  // While a message plays the device is the player thread's; it was asked then.
  const bool idle = !playing_;
  if (!idle) lock.unlock();
  for (const std::string& path : files) {
    const SoundFile f(path);
    if (std::string why = f.Problem(path); !why.empty()) return why;
    if (idle) {
      if (std::string why = Refused(static_cast<snd_pcm_t*>(pcm_), device_, path, f.info); !why.empty()) return why;
    }
  }
  return {};
}

bool AlsaVoicePlayer::Play(const std::vector<std::string>& files, std::string& why) {
  why = Check(files);
  if (!why.empty()) return false;
  Stop();
  {
    std::lock_guard lock(mutex_);
    files_ = files;
    asked_ = true;
    playing_ = true;
    stop_ = false;
    problem_.clear();
  }
  wake_.notify_all();
  return true;
}

bool AlsaVoicePlayer::Playing() {
  std::lock_guard lock(mutex_);
  return playing_;
}

void AlsaVoicePlayer::Stop() {
  std::unique_lock lock(mutex_);
  if (!playing_) return;
  stop_ = true;
  wake_.notify_all();
  wake_.wait(lock, [this] { return !playing_; });
}

std::string AlsaVoicePlayer::Problem() {
  std::lock_guard lock(mutex_);
  return problem_;
}

void AlsaVoicePlayer::Run() {
  // A message on the air must not stutter behind ordinary tasks; one step
  // under the main thread, it never delays a keying edge.
  JoinRealTime(1);
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return quit_ || asked_; });
    if (quit_) break;
    const std::vector<std::string> files = std::move(files_);
    files_.clear();
    asked_ = false;
    for (const std::string& file : files) {
      if (!PlayFile(pcm_, file, lock)) break;
    }
    playing_ = false;
    wake_.notify_all();
    if (ended_) {
      lock.unlock();
      ended_();
      lock.lock();
    }
  }
}

bool AlsaVoicePlayer::PlayFile(void* device, const std::string& path, std::unique_lock<std::mutex>& lock) {
  auto* pcm = static_cast<snd_pcm_t*>(device);
  lock.unlock();
  const SoundFile f(path);
  std::string why = f.Problem(path);
  const int rate = f.info.samplerate;
  const int channels = f.info.channels;
  snd_pcm_drop(pcm);
  if (why.empty()) {
    if (const int err = snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED,
                                           static_cast<unsigned>(channels), static_cast<unsigned>(rate), 1,
                                           kDeviceLatencyUs);
        err < 0) {
      why = "voice device " + device_ + " does not play " + path + " (" + std::to_string(rate) + " Hz, " +
            std::to_string(channels) + " channels): " + snd_strerror(err);
    }
  }
  lock.lock();
  if (!why.empty()) {
    problem_ = why;
    return false;
  }
  const auto chunk = static_cast<sf_count_t>(std::max<uint64_t>(1, static_cast<uint64_t>(rate) * kChunkUs / 1'000'000));
  std::vector<int16_t> buf(static_cast<size_t>(chunk) * static_cast<size_t>(channels));
  const uint64_t t0 = MonotonicUs();
  uint64_t written = 0;  // frames
  for (;;) {
    // Written no earlier than kAheadUs before its time.
    const uint64_t due = t0 + UsOf(written, rate);
    const uint64_t now = MonotonicUs();
    if (due > now + kAheadUs) {
      wake_.wait_for(lock, std::chrono::microseconds(due - now - kAheadUs), [this] { return stop_; });
    }
    if (stop_) {
      snd_pcm_drop(pcm);
      return false;
    }
    lock.unlock();
    const sf_count_t got = sf_readf_short(f.file, buf.data(), chunk);
    snd_pcm_sframes_t n = got > 0 ? snd_pcm_writei(pcm, buf.data(), static_cast<snd_pcm_uframes_t>(got)) : 0;
    if (n < 0) n = snd_pcm_recover(pcm, static_cast<int>(n), 1);
    lock.lock();
    if (n < 0) {
      problem_ = "voice device " + device_ + " stopped playing: " + snd_strerror(static_cast<int>(n));
      return false;
    }
    if (got <= 0) break;
    written += static_cast<uint64_t>(got);
  }
  // Played out, not merely queued: until the last sample's time, then what the
  // device still holds.
  const uint64_t end = t0 + UsOf(written, rate);
  const uint64_t now = MonotonicUs();
  if (end > now && wake_.wait_for(lock, std::chrono::microseconds(end - now), [this] { return stop_; })) {
    snd_pcm_drop(pcm);
    return false;
  }
  lock.unlock();
  snd_pcm_drain(pcm);
  lock.lock();
  return !stop_;
}

}  // namespace kolvarn::linux_platform
