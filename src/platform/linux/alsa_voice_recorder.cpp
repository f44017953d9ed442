/*
 * Records 16-bit mono sound on a thread of its own and turns what is kept into a WAV file. Start
 * opens the capture device and hands it to Run, which appends samples and updates the level until
 * it is stopped or the device fails, then closes the device. Keep and Cancel both go through
 * Finish, which joins the thread, so they handle the samples only once nothing adds to them. The
 * mutex guards the samples, the stop flag and the problem text; the level is atomic and read
 * without it.
 */
#include "platform/linux/alsa_voice_recorder.h"

#include <alsa/asoundlib.h>
#include <sys/stat.h>
#include <sndfile.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "platform/files.h"
#include "platform/linux/monotonic_clock.h"
#include "platform/linux/system_services.h"

namespace kolvarn::linux_platform {
namespace {

// ALSA's default handler prints its errors on stderr; this one drops them.
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

constexpr int kChunk = AlsaVoiceRecorder::kRate / 100;  // 10 ms
constexpr int kLevelChunks = 5;                           // the meter's 50 ms

// libsndfile writes into a string through its virtual I/O.
struct Memory {
  std::string bytes;
  // May lie past the end of bytes after a seek; the next write then fills the gap with zeros.
  sf_count_t at = 0;
};
sf_count_t Length(void* m) { return static_cast<sf_count_t>(static_cast<Memory*>(m)->bytes.size()); }
sf_count_t Seek(sf_count_t offset, int whence, void* m) {
  Memory& mem = *static_cast<Memory*>(m);
  const sf_count_t base = whence == SEEK_CUR ? mem.at : whence == SEEK_END ? Length(m) : 0;
  mem.at = std::max<sf_count_t>(0, base + offset);
  return mem.at;
}
sf_count_t Read(void* to, sf_count_t count, void* m) {
  Memory& mem = *static_cast<Memory*>(m);
  const sf_count_t n = std::clamp<sf_count_t>(Length(m) - mem.at, 0, count);
  std::memcpy(to, mem.bytes.data() + mem.at, static_cast<size_t>(n));
  mem.at += n;
  return n;
}
sf_count_t Write(const void* from, sf_count_t count, void* m) {
  Memory& mem = *static_cast<Memory*>(m);
  const auto end = static_cast<size_t>(mem.at + count);
  // Grows only past the end, so rewriting the header at the front leaves the samples behind it in
  // place.
  if (mem.bytes.size() < end) mem.bytes.resize(end);
  std::memcpy(mem.bytes.data() + mem.at, from, static_cast<size_t>(count));
  mem.at += count;
  return count;
}
sf_count_t Tell(void* m) { return static_cast<Memory*>(m)->at; }

}  // namespace

std::string WavBytes(const std::vector<int16_t>& samples, int rate) {
  SF_VIRTUAL_IO io{&Length, &Seek, &Read, &Write, &Tell};
  Memory mem;
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open_virtual(&io, SFM_WRITE, &info, &mem);
  if (f == nullptr) return {};
  const auto n = static_cast<sf_count_t>(samples.size());
  const bool ok = sf_write_short(f, samples.data(), n) == n;
  // Closing completes the header with the final sizes, so mem.bytes is taken only after this.
  sf_close(f);
  return ok ? mem.bytes : std::string();
}

bool AlsaVoiceRecorder::Start(std::string& why) {
  // Joins an earlier thread first: assigning to a std::thread that is still joinable would end the
  // program.
  Cancel();
  snd_lib_error_set_handler(QuietAlsa);
  snd_pcm_t* pcm = nullptr;
  if (const int err = snd_pcm_open(&pcm, device_.c_str(), SND_PCM_STREAM_CAPTURE, 0); err < 0) {
    why = "voice device " + device_ + " cannot record: " + snd_strerror(err);
    return false;
  }
  if (const int err = snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 1, kRate, 1,
                                         100'000);
      err < 0) {
    snd_pcm_close(pcm);
    why = "voice device " + device_ + " does not record 16 kHz mono: " + snd_strerror(err);
    return false;
  }
  {
    std::lock_guard lock(mutex_);
    samples_.clear();
    problem_.clear();
    stop_ = false;
  }
  level_ = 0;
  // From here the thread owns pcm, and Run closes it on every way out.
  thread_ = std::thread([this, pcm] { Run(pcm); });
  return true;
}

void AlsaVoiceRecorder::Run(void* device) {
  auto* pcm = static_cast<snd_pcm_t*>(device);
  JoinRealTime(1);  // no samples lost behind ordinary tasks
  std::vector<int16_t> chunk(kChunk);
  std::vector<int> peaks;  // of the chunks of the meter's window
  const uint64_t t0 = MonotonicUs();
  uint64_t read = 0;  // frames
  std::unique_lock lock(mutex_);
  while (!stop_) {
    // No faster than the clock: a source that does not keep time is paced.
    const uint64_t due = t0 + (read + kChunk) * 1'000'000ull / kRate;
    const uint64_t now = MonotonicUs();
    // True only when told to stop; a timeout goes on to read. The first chunk is due 160 * 1000000
    // / 16000 = 10000 us after t0.
    if (due > now && wake_.wait_for(lock, std::chrono::microseconds(due - now), [this] { return stop_; })) break;
    // Unlocked while the read may block, so Finish can set stop_ meanwhile; the loop sees it after
    // this chunk.
    lock.unlock();
    snd_pcm_sframes_t n = snd_pcm_readi(pcm, chunk.data(), kChunk);
    // A successful recovery gives 0: the pass adds no samples and counts as a peak of 0.
    if (n < 0) n = snd_pcm_recover(pcm, static_cast<int>(n), 1);
    lock.lock();
    if (n < 0) {
      problem_ = "voice device " + device_ + " stopped recording: " + snd_strerror(static_cast<int>(n));
      break;
    }
    read += static_cast<uint64_t>(n);
    int peak = 0;
    for (snd_pcm_sframes_t i = 0; i < n; ++i) peak = std::max(peak, std::abs(int{chunk[static_cast<size_t>(i)]}));
    peaks.push_back(peak);
    if (peaks.size() > kLevelChunks) peaks.erase(peaks.begin());
    // Percent of full scale over the last five chunks: a peak of 16384 gives 50, and -32768,
    // widened to int before abs, gives 100.
    level_ = *std::max_element(peaks.begin(), peaks.end()) * 100 / 32768;
    // At 60 * 16000 = 960000 samples the room is 0: nothing more is stored, but reading and the
    // level go on.
    const size_t room = static_cast<size_t>(kMaxSeconds) * kRate - samples_.size();
    samples_.insert(samples_.end(), chunk.begin(), chunk.begin() + std::min<snd_pcm_sframes_t>(n, room));
  }
  lock.unlock();
  snd_pcm_drop(pcm);
  snd_pcm_close(pcm);
}

void AlsaVoiceRecorder::Finish() {
  {
    std::lock_guard lock(mutex_);
    // Set under the mutex so that Run cannot miss it between testing stop_ and starting to wait.
    stop_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

bool AlsaVoiceRecorder::Keep(const std::string& path, std::string& why) {
  Finish();
  std::lock_guard lock(mutex_);
  // A device failure refuses the whole recording, including the samples that came before it.
  if (!problem_.empty()) {
    why = problem_;
    return false;
  }
  const std::string bytes = WavBytes(samples_, kRate);
  if (bytes.empty()) {
    why = "the recording could not be made into a WAV file";
    return false;
  }
  // The first recording kept in a fresh contest folder makes the folders on
  // its path (voice/, then voice/chars/ for a spoken character).
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    const std::string folder = path.substr(0, slash);
    if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) {
      why = "cannot make the folder ";
      why.append(folder).append(" of ").append(path).append(": ").append(std::strerror(errno));
      return false;
    }
  }
  if (const ReplaceFailure f = ReplaceFileAt(path, bytes); f.error != 0) {
    why = "cannot " + std::string(f.what) + " " + path + ": " + std::strerror(f.error);
    return false;
  }
  return true;
}

void AlsaVoiceRecorder::Cancel() {
  Finish();
  // Keep leaves the samples in memory, even when it fails, so it can be tried again with another
  // path; they go here or at the next Start.
  std::lock_guard lock(mutex_);
  samples_.clear();
}

}  // namespace kolvarn::linux_platform
