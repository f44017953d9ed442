// Recordings played through a real ALSA device: the `file` PCM, which writes
// every sample it is given into a file, stands in for the radio's sound card.
#include "platform/linux/alsa_voice_player.h"

#include <sndfile.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/linux/monotonic_clock.h"

namespace kolvarn::linux_platform {
namespace {

class VoiceFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir[] = "/tmp/kolvarn-voice-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  // A mono 16-bit WAV of `ms` milliseconds at `rate`, its samples returned.
  std::vector<int16_t> WriteWav(const std::string& name, int rate, int ms, double hz, int channels = 1) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open((dir_ + "/" + name).c_str(), SFM_WRITE, &info);
    EXPECT_NE(f, nullptr);
    std::vector<int16_t> samples(static_cast<size_t>(rate) * static_cast<size_t>(ms) / 1000 *
                                 static_cast<size_t>(channels));
    for (size_t i = 0; i < samples.size(); ++i) {
      samples[i] = static_cast<int16_t>(12000 * std::sin(2 * M_PI * hz * double(i) / rate) + double(i % 7));
    }
    sf_write_short(f, samples.data(), static_cast<sf_count_t>(samples.size()));
    sf_close(f);
    return samples;
  }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  std::string Device() const { return "file:FILE=" + Path("captured.raw") + ",FORMAT=raw"; }
  std::vector<int16_t> Captured() const {
    std::ifstream in(Path("captured.raw"), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<int16_t> s(bytes.size() / 2);
    std::copy_n(bytes.data(), s.size() * 2, reinterpret_cast<char*>(s.data()));
    return s;
  }
  static bool WaitUntilSilent(AlsaVoicePlayer& player, int ms) {
    for (int waited = 0; waited < ms && player.Playing(); waited += 2) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return !player.Playing();
  }

  std::string dir_;
};

// The samples the card gets are the files' samples, one file after the other
// (a serial spoken from its digits' recordings), at their own pace: the
// player is busy until the last one has had its time.
TEST_F(VoiceFolder, TheDeviceGetsEveryFilesSamplesInOrderAtTheirPace) {
  std::vector<int16_t> expected = WriteWav("1.wav", 8000, 150, 440);
  const std::vector<int16_t> two = WriteWav("2.wav", 8000, 100, 660);
  expected.insert(expected.end(), two.begin(), two.end());
  {
    AlsaVoicePlayer player(Device());
    std::string why;
    const uint64_t t0 = MonotonicUs();
    ASSERT_TRUE(player.Play({Path("1.wav"), Path("2.wav")}, why)) << why;
    EXPECT_TRUE(player.Playing());
    ASSERT_TRUE(WaitUntilSilent(player, 3000));
    EXPECT_GE(MonotonicUs() - t0, 240'000u) << "250 ms of sound is not over before its time";
    EXPECT_EQ(player.Problem(), "");
  }
  EXPECT_EQ(Captured(), expected);
}

TEST_F(VoiceFolder, StopIsHeardAtOnce) {
  WriteWav("long.wav", 8000, 2000, 500);
  AlsaVoicePlayer player(Device());
  std::string why;
  const uint64_t t0 = MonotonicUs();
  ASSERT_TRUE(player.Play({Path("long.wav")}, why)) << why;
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const uint64_t asked = MonotonicUs();
  player.Stop();
  const uint64_t stopped = MonotonicUs();
  EXPECT_FALSE(player.Playing());
  // 20 ms is what an operator must get; a loaded test machine may add to it
  // (the benchmark gives the figure).
  EXPECT_LT(stopped - asked, 50'000u) << "Stop returns once it is silent";
  const size_t frames = Captured().size();
  // What the device got runs at most kAheadUs (and a chunk) past the Stop...
  EXPECT_LE(frames, (asked - t0 + AlsaVoicePlayer::kAheadUs + 5'000) * 8000 / 1'000'000);
  // ...and it had been playing until then (a busy machine may have held it back).
  EXPECT_GE(frames, 100'000u * 8000 / 1'000'000);
}

TEST_F(VoiceFolder, WhatCannotBePlayedIsNamedAndNothingPlays) {
  WriteWav("ok.wav", 8000, 50, 440);
  WriteWav("quad.wav", 8000, 50, 440, 4);
  std::ofstream(Path("junk.wav")) << "not a sound file";
  AlsaVoicePlayer player(Device());
  struct Row {
    std::vector<std::string> files;
    std::string names;
  };
  const Row rows[] = {
      {{Path("ok.wav"), Path("missing.wav")}, "cannot read " + Path("missing.wav")},
      {{Path("junk.wav")}, "cannot read " + Path("junk.wav")},
      {{Path("quad.wav")}, Path("quad.wav") + " has 4 channels"},
  };
  for (const Row& r : rows) {
    std::string why;
    EXPECT_FALSE(player.Play(r.files, why));
    EXPECT_EQ(why.find(r.names), 0u) << why;
    EXPECT_EQ(player.Check(r.files), why);
    EXPECT_FALSE(player.Playing());
  }
  AlsaVoicePlayer nowhere("hw:97,3");
  EXPECT_EQ(nowhere.Check({Path("ok.wav")}).find("voice device hw:97,3 cannot be opened: "), 0u);
}

}  // namespace
}  // namespace kolvarn::linux_platform
