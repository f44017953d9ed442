// Esc to silence, voice against CW, on the production audio back ends with
// ALSA's file plug-in standing in for the sound card (a null slave, paced by
// the writers themselves).
//
// Voice: the player's Stop() is what Esc calls; it returns once the device has
// dropped what it held, so its latency is the time to silence on the card.
// CW: Esc turns the sidetone off; the figure is how long the tone sounds past
// its asked length on the captured sample timeline (the fall ramp and the
// placement's jitter; the speaker places every change the same few
// milliseconds after it is asked, so that delay is added to both edges).
#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/linux/alsa_speaker.h"
#include "platform/linux/alsa_voice_player.h"
#include "platform/linux/monotonic_clock.h"

namespace kolvarn::linux_platform {
namespace {

double Percentile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[static_cast<size_t>(q * static_cast<double>(v.size() - 1))];
}

std::string TempDir() {
  char dir[] = "/tmp/kolvarn-voice-bench-XXXXXX";
  return mkdtemp(dir) != nullptr ? std::string(dir) : std::string();
}

bool WriteTone(const std::string& path, int rate, int ms) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  if (f == nullptr) return false;
  std::vector<int16_t> samples(static_cast<size_t>(rate) * static_cast<size_t>(ms) / 1000, 8000);
  sf_write_short(f, samples.data(), static_cast<sf_count_t>(samples.size()));
  sf_close(f);
  return true;
}

std::vector<int16_t> ReadRaw(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::vector<int16_t> s(bytes.size() / 2);
  std::copy_n(bytes.data(), s.size() * 2, reinterpret_cast<char*>(s.data()));
  return s;
}

constexpr int kRuns = 40;

void BM_VoiceEscToSilence(benchmark::State& state) {
  const std::string dir = TempDir();
  const std::string wav = dir + "/F1.wav";
  if (dir.empty() || !WriteTone(wav, 16000, 2000)) {
    state.SkipWithError("cannot write the test recording");
    return;
  }
  AlsaVoicePlayer player("file:FILE=" + dir + "/captured.raw,FORMAT=raw");
  if (const std::string why = player.Check({wav}); !why.empty()) {
    state.SkipWithError(why.c_str());
    return;
  }
  std::mt19937 random(7);
  std::vector<double> stop_us;
  for (auto _ : state) {
    for (int i = 0; i < kRuns; ++i) {
      std::string why;
      if (!player.Play({wav}, why)) {
        state.SkipWithError(why.c_str());
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(60 + random() % 80));
      const uint64_t esc = MonotonicUs();
      player.Stop();
      stop_us.push_back(static_cast<double>(MonotonicUs() - esc));
      if (player.Playing()) state.SkipWithError("still playing after Stop");
    }
  }
  state.counters["voice_p50_us"] = Percentile(stop_us, 0.50);
  state.counters["voice_p99_us"] = Percentile(stop_us, 0.99);
  state.counters["voice_max_us"] = Percentile(stop_us, 1.0);
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}
BENCHMARK(BM_VoiceEscToSilence)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_CwEscToSilence(benchmark::State& state) {
  const std::string dir = TempDir();
  const std::string raw = dir + "/captured.raw";
  std::mt19937 random(7);
  std::vector<double> overhang_us;
  for (auto _ : state) {
    for (int i = 0; i < kRuns; ++i) {
      std::filesystem::remove(raw);
      uint64_t asked_us = 0;
      {
        AlsaSpeaker speaker("file:FILE=" + raw + ",FORMAT=raw");
        if (const std::string why = speaker.Problem(); !why.empty()) {
          state.SkipWithError(why.c_str());
          break;
        }
        const uint64_t on = MonotonicUs();
        speaker.ToneOn(588);
        std::this_thread::sleep_for(std::chrono::milliseconds(60 + random() % 80));
        const uint64_t esc = MonotonicUs();
        speaker.ToneOff();
        asked_us = esc - on;
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
      }
      const std::vector<int16_t> s = ReadRaw(raw);
      const auto first = std::find_if(s.begin(), s.end(), [](int16_t v) { return v != 0; });
      const auto last = std::find_if(s.rbegin(), s.rend(), [](int16_t v) { return v != 0; });
      if (first == s.end()) {
        state.SkipWithError("the sidetone wrote nothing");
        break;
      }
      const auto sounded = static_cast<double>(std::distance(first, last.base()));
      overhang_us.push_back(sounded * 1e6 / ToneShaper::kRate - static_cast<double>(asked_us));
    }
  }
  state.counters["cw_p50_us"] = Percentile(overhang_us, 0.50);
  state.counters["cw_p99_us"] = Percentile(overhang_us, 0.99);
  state.counters["cw_max_us"] = Percentile(overhang_us, 1.0);
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}
BENCHMARK(BM_CwEscToSilence)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kolvarn::linux_platform
