// Recording through a real ALSA capture device: a `file` PCM that reads its
// samples from a file stands in for the microphone (defined in an .asoundrc
// under a HOME of the test's own).
#include "platform/linux/alsa_voice_recorder.h"

#include <alsa/asoundlib.h>
#include <sndfile.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace kolvarn::linux_platform {
namespace {

namespace fs = std::filesystem;

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class Microphone : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir[] = "/tmp/kolvarn-mic-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
    // One second of a 500 Hz tone at half scale, as the microphone gives it.
    mic_.resize(AlsaVoiceRecorder::kRate);
    for (size_t i = 0; i < mic_.size(); ++i) {
      mic_[i] = static_cast<int16_t>(16384 * std::sin(2 * M_PI * 500 * double(i) / AlsaVoiceRecorder::kRate));
    }
    std::ofstream(dir_ + "/mic.raw", std::ios::binary)
        .write(reinterpret_cast<const char*>(mic_.data()), static_cast<std::streamsize>(mic_.size() * 2));
    std::ofstream(dir_ + "/.asoundrc") << "pcm.kolvarn_test_mic {\n  type file\n  slave.pcm null\n"
                                       << "  file \"/dev/null\"\n  infile \"" << dir_ << "/mic.raw\"\n"
                                       << "  format \"raw\"\n}\n";
    // ALSA reads HOME's .asoundrc when it next loads its configuration.
    setenv("HOME", dir_.c_str(), 1);  // NOLINT(concurrency-mt-unsafe): no other thread yet
    snd_config_update_free_global();
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  std::string dir_;
  std::vector<int16_t> mic_;
};

TEST_F(Microphone, AKeptRecordingIsWhatTheMicrophoneGaveAsAWavFile) {
  AlsaVoiceRecorder recorder("kolvarn_test_mic");
  std::string why;
  ASSERT_TRUE(recorder.Start(why)) << why;
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_NEAR(recorder.Level(), 50, 2) << "a half-scale tone on the meter";
  const std::string path = dir_ + "/F1.wav";
  ASSERT_TRUE(recorder.Keep(path, why)) << why;

  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(info.samplerate, AlsaVoiceRecorder::kRate);
  EXPECT_EQ(info.channels, 1);
  // The time that passed, paced by the clock: about 300 ms.
  EXPECT_GE(info.frames, AlsaVoiceRecorder::kRate * 25 / 100);
  EXPECT_LE(info.frames, AlsaVoiceRecorder::kRate * 60 / 100);
  std::vector<int16_t> got(static_cast<size_t>(info.frames));
  sf_readf_short(f, got.data(), info.frames);
  sf_close(f);
  EXPECT_TRUE(std::equal(got.begin(), got.end(), mic_.begin()));
}

// Nothing is written before Keep, and then under a temporary name first: the
// old recording survives a cancel and a program that dies while recording.
TEST_F(Microphone, TheOldRecordingSurvivesACancelAndACrash) {
  const std::string path = dir_ + "/F2.wav";
  std::ofstream(path) << "the old recording";
  {
    AlsaVoiceRecorder recorder("kolvarn_test_mic");
    std::string why;
    ASSERT_TRUE(recorder.Start(why)) << why;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    recorder.Cancel();
  }
  EXPECT_EQ(Contents(path), "the old recording");

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    AlsaVoiceRecorder recorder("kolvarn_test_mic");
    std::string why;
    if (!recorder.Start(why)) _exit(3);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    _exit(9);  // gone in the middle, as in a crash
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 9);
  EXPECT_EQ(Contents(path), "the old recording");
  for (const auto& entry : fs::directory_iterator(dir_)) {
    const std::string name = entry.path().filename();
    EXPECT_TRUE(name == "F2.wav" || name == "mic.raw" || name == ".asoundrc") << name << " left behind";
  }
}

TEST_F(Microphone, AKeptRecordingReplacesALinkNotWhatItNames) {
  const std::string elsewhere = dir_ + "/someone-elses-file";
  std::ofstream(elsewhere) << "not ours";
  const std::string path = dir_ + "/F3.wav";
  fs::create_symlink(elsewhere, path);
  AlsaVoiceRecorder recorder("kolvarn_test_mic");
  std::string why;
  ASSERT_TRUE(recorder.Start(why)) << why;
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(recorder.Keep(path, why)) << why;
  EXPECT_EQ(Contents(elsewhere), "not ours");
  EXPECT_FALSE(fs::is_symlink(path));
  EXPECT_EQ(Contents(path).substr(0, 4), "RIFF");
}

// The first recording of a fresh contest folder makes the folders it goes in;
// a folder that cannot be made or written is named with the file and the reason.
TEST_F(Microphone, AKeptRecordingMakesItsFoldersOrSaysWhyNot) {
  AlsaVoiceRecorder recorder("kolvarn_test_mic");
  std::string why;
  ASSERT_TRUE(recorder.Start(why)) << why;
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_TRUE(recorder.Keep(dir_ + "/voice/chars/A.wav", why)) << why;
  EXPECT_EQ(Contents(dir_ + "/voice/chars/A.wav").substr(0, 4), "RIFF");

  std::ofstream(dir_ + "/blocked") << "a file where a folder should be";
  for (const std::string& path : {dir_ + "/blocked/F1.wav", dir_ + "/blocked/chars/A.wav"}) {
    ASSERT_TRUE(recorder.Start(why)) << why;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(recorder.Keep(path, why)) << path;
    EXPECT_NE(why.find(path), std::string::npos) << why;
    EXPECT_NE(why.find("Not a directory"), std::string::npos) << why;
  }
  EXPECT_EQ(Contents(dir_ + "/blocked"), "a file where a folder should be");
}

TEST_F(Microphone, ADeviceThatCannotRecordIsNamed) {
  AlsaVoiceRecorder recorder("hw:97,3");
  std::string why;
  EXPECT_FALSE(recorder.Start(why));
  EXPECT_EQ(why.find("voice device hw:97,3 cannot record: "), 0u) << why;
  EXPECT_EQ(recorder.Level(), 0);
}

}  // namespace
}  // namespace kolvarn::linux_platform
