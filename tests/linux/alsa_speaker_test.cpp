#include "platform/linux/alsa_speaker.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

namespace kolvarn::linux_platform {
namespace {

constexpr double kFullScale = 0.5 * 32767;

// A clickless keying edge: the envelope rises and falls over the ramp, so no
// step between two samples is larger than the sine's own slope allows.
TEST(ToneShaper, RampsUpAndDownWithoutSteps) {
  ToneShaper t;
  EXPECT_TRUE(t.Silent());
  std::vector<int> samples;
  samples.reserve(3000);
  t.Set(588);
  for (int i = 0; i < 2000; ++i) samples.push_back(t.Next());
  t.Set(0);
  for (int i = 0; i < 1000; ++i) samples.push_back(t.Next());
  EXPECT_TRUE(t.Silent());

  const double max_step = kFullScale * 2 * 3.14159265 * 588 / ToneShaper::kRate * 1.05 + 2;
  int peak_early = 0, peak_full = 0;
  for (size_t i = 1; i < samples.size(); ++i) {
    ASSERT_LE(std::abs(samples[i] - samples[i - 1]), max_step) << "step at sample " << i;
  }
  EXPECT_EQ(samples[0], 0) << "a tone starts at a zero crossing";
  for (size_t i = 0; i < 100; ++i) peak_early = std::max(peak_early, std::abs(samples[i]));
  for (size_t i = 1000; i < 2000; ++i) peak_full = std::max(peak_full, std::abs(samples[i]));
  EXPECT_LT(peak_early, kFullScale / 2) << "still rising 2 ms in";
  EXPECT_GT(peak_full, kFullScale * 0.99);
  for (size_t i = 2000 + ToneShaper::kRampSamples; i < samples.size(); ++i) ASSERT_EQ(samples[i], 0) << i;
  int crossings = 0;  // 1000 samples are 20.8 ms: 12.25 periods of 588 Hz, 24 or 25 crossings
  for (size_t i = 1001; i < 2000; ++i) crossings += (samples[i - 1] < 0) != (samples[i] < 0);
  EXPECT_NEAR(crossings, 24.5, 1);
}

// Everything written to stderr while it runs: the operator's screen, in the program.
template <typename Body>
std::string StderrOf(Body body) {
  char path[] = "/tmp/kolvarn-stderr-XXXXXX";
  const int capture = mkstemp(path);
  EXPECT_GE(capture, 0);
  if (capture < 0) return {};
  (void)std::fflush(stderr);
  const int saved = dup(STDERR_FILENO);
  dup2(capture, STDERR_FILENO);
  body();
  (void)std::fflush(stderr);
  dup2(saved, STDERR_FILENO);
  close(saved);
  close(capture);
  std::ifstream in(path, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  unlink(path);
  return text;
}

// A speaker without a device takes tone requests and stays silent; ALSA's
// complaints about a device it cannot find stay off the screen.
TEST(AlsaSpeaker, NoDeviceMeansSilenceNotAnError) {
  const std::string said = StderrOf([] {
    AlsaSpeaker none("none");
    none.ToneOn(588);
    none.ToneOff();
    EXPECT_EQ(none.Problem(), "") << "silence asked for is no problem";
    for (const char* device : {"hw:99,0", "kolvarn-no-such-device"}) {
      AlsaSpeaker missing(device);
      missing.ToneOn(540);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      missing.ToneOff();
    }  // the speaker's thread tries its device before it ends
  });
  EXPECT_EQ(said, "");
}

// A device that cannot be opened is named, with the reason, from the start.
TEST(AlsaSpeaker, UnopenableDeviceSaysWhichAndWhy) {
  for (const char* name : {"kolvarn-no-such-pcm", "hw:99,0"}) {
    AlsaSpeaker speaker(name);
    const std::string problem = speaker.Problem();
    EXPECT_NE(problem.find(std::string("AUDIO = ") + name + " cannot be opened: "), std::string::npos) << problem;
    const std::string why = problem.substr(problem.find("opened: ") + 8);
    EXPECT_NE(why.substr(0, 1), ";") << "a reason follows: " << problem;
    EXPECT_NE(problem.find("silent"), std::string::npos) << problem;
  }
}

// Through ALSA's file plug-in, which does not keep real time: the tone's length
// in samples must still match the time between ToneOn and ToneOff.
TEST(AlsaSpeaker, FileDeviceGetsTheToneAtTheRealRate) {
  char dir[] = "/tmp/kolvarn-speaker-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string path = std::string(dir) + "/tone.raw";
  using Clock = std::chrono::steady_clock;
  double gap_ms = 0;
  std::string problem;
  {
    AlsaSpeaker speaker("file:FILE=" + path + ",FORMAT=raw");
    problem = speaker.Problem();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));  // device opened
    const auto on = Clock::now();
    speaker.ToneOn(588);
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    const auto off = Clock::now();
    speaker.ToneOff();
    gap_ms = std::chrono::duration<double, std::milli>(off - on).count();
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
  }
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  unlink(path.c_str());
  rmdir(dir);
  ASSERT_FALSE(bytes.empty()) << "no samples reached ALSA's file plug-in";
  EXPECT_EQ(problem, "") << "a device that plays is no problem";
  const auto* s = reinterpret_cast<const int16_t*>(bytes.data());
  const size_t n = bytes.size() / 2;
  size_t first = n, last = 0;
  for (size_t i = 0; i < n; ++i) {
    if (s[i] != 0) {
      first = std::min(first, i);
      last = i;
    }
  }
  ASSERT_LT(first, n) << "no tone in the capture";
  const double span_ms = double(last - first) * 1000.0 / ToneShaper::kRate;
  const double ramp_ms = double(ToneShaper::kRampSamples) * 1000.0 / ToneShaper::kRate;
  // Unpaced output would put seconds of samples into these 60 ms; the margin only
  // allows for the audio thread waking late on a loaded machine.
  EXPECT_NEAR(span_ms, gap_ms + ramp_ms, 10.0);

  // Between the ramps: the asked tone at full level.
  const size_t from = first + ToneShaper::kRampSamples;
  const size_t to = last - ToneShaper::kRampSamples;
  ASSERT_LT(from + ToneShaper::kRate / 100, to) << "less than 10 ms of steady tone";
  int crossings = 0;
  int peak = 0;
  for (size_t i = from + 1; i <= to; ++i) {
    crossings += (s[i - 1] < 0) != (s[i] < 0);
    peak = std::max(peak, std::abs(int{s[i]}));
  }
  const double seconds = double(to - from) / ToneShaper::kRate;
  EXPECT_NEAR(crossings / 2.0 / seconds, 588, 10) << "Hz";
  EXPECT_GT(peak, kFullScale * 0.99);
}

}  // namespace
}  // namespace kolvarn::linux_platform
