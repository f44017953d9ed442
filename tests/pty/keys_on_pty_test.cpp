// The real binary on a pseudo-terminal, typed at byte by byte: how fast a key
// comes back on the operating screen with a 4500-QSO log, and that Esc and the
// keys after it are told apart by when they were typed (and, where the
// terminal reports Alt itself, whatever arrives together).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "pty_program.h"

namespace kolvarn::testing {
namespace {

size_t LineCount(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  size_t n = 0;
  std::string line;
  while (std::getline(in, line)) ++n;
  return n;
}

class KeysOnPty : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(program_.Started());
    ASSERT_TRUE(program_.ToOperatingScreen()) << "did not reach the operating screen";
    log_ = folder_.path() + "/DL1ABC.log";
    lines_ = LineCount(log_);
  }
  void TearDown() override {
    program_.Write(alt_reported_ ? "\x1b[120;3u" : "\x1bx");  // Alt+X, then Y: the normal end
    program_.WaitForText("quit?", 5000);
    program_.Write("y");
    EXPECT_EQ(program_.WaitExit(10000), 0);
  }
  // Lines of the log once it has stopped changing.
  size_t SettledLines() {
    size_t n = LineCount(log_);
    for (int i = 0; i < 40; ++i) {
      program_.Settle(50);
      const size_t again = LineCount(log_);
      if (again == n && i >= 10) break;
      n = again;
    }
    return n;
  }

  ContestFolder folder_{4500};
  PtyProgram program_{KOLVARN_BINARY, folder_.path()};
  std::string log_;
  size_t lines_ = 0;
  bool alt_reported_ = false;
};

// Loose bounds: the machine running the suite is shared. The benchmark
// (keystroke_echo_bench) gives the real figures.
TEST_F(KeysOnPty, AKeyIsEchoedAtOnceAlsoWhileAMessageGoesOut) {
  for (const bool sending : {false, true}) {
    if (sending) {
      program_.Write("\x1bOP");  // F1: "TEST $ $ TEST", seconds at 22 WpM
      program_.Settle(100);
    }
    std::vector<double> ms;
    const std::string letters = "UAXKQZ";
    for (int round = 0; round < 5; ++round) {
      for (char c : letters) {
        const int64_t us = program_.TimeToEcho(std::string(1, c), std::string(1, c));
        ASSERT_GE(us, 0) << c << " never came back" << (sending ? " while sending" : "");
        ms.push_back(double(us) / 1000);
        usleep(5'000);
      }
      for (size_t i = 0; i < letters.size(); ++i) program_.Write("\x7f");
      program_.Settle(30);
    }
    EXPECT_LT(Percentile(ms, 0.99), 20.0) << (sending ? "while sending" : "idle");
    EXPECT_LT(Percentile(ms, 0.50), 10.0) << (sending ? "while sending" : "idle");
    program_.Write("\x1b");  // stops the message
    program_.Settle(100);
  }
}

// Alt+Y deletes the last QSO and rewrites the log. An Esc typed during the
// rewrite and a Y 30 ms after it are Esc and a letter, not a second Alt+Y.
TEST_F(KeysOnPty, EscThenALetter30MsApartIsNeverAlt) {
  program_.Write("\x1by");
  program_.Write("\x1b");
  usleep(30'000);
  program_.Write("y");
  EXPECT_EQ(SettledLines(), lines_ - 1) << "one QSO deleted, not two";

  program_.Write("\x1bOP");  // during a tone too
  program_.Settle(200);
  program_.Write("\x1b");
  usleep(30'000);
  program_.Write("y");
  EXPECT_EQ(SettledLines(), lines_ - 1) << "nothing more deleted";
}

// A terminal that answers the start-up queries with the CSI-u flags reports
// Alt itself: "Esc YU1ABC" written in one piece (as ssh delivers it after a
// stall) is Esc and a call, never Alt+Y.
TEST_F(KeysOnPty, WithAltReportedAnEscBurstIsEscAndLetters) {
  program_.Write("\x1b[?1u\x1b[?62;22c");
  alt_reported_ = true;
  program_.Settle(50);
  program_.Write("\x1bYU1ABC");
  EXPECT_EQ(SettledLines(), lines_) << "no QSO deleted";
  program_.Write("\x1b[121;3u");  // the terminal's own Alt+Y still is Alt+Y
  EXPECT_EQ(SettledLines(), lines_ - 1);
}

// The sidetone goes to ALSA's file plug-in (48 kHz, 16-bit mono); F1 sounds,
// and then Esc must silence it within 50 ms instead of after the message.
class SidetoneOnPty : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(program_.Started());
    ASSERT_TRUE(program_.ToOperatingScreen());
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(capture_, ignored);
  }
  // F1, `before` (the fault) half a second in, then Esc; the sound's span
  // against the instant Esc was typed.
  void ExpectEscSilencesAtOnce(const std::function<void()>& before) {
    const uint64_t f1 = MonotonicUs();
    program_.Write("\x1bOP");
    program_.Settle(500);
    before();
    const uint64_t esc = MonotonicUs();
    program_.Write("\x1b");
    program_.Settle(1500);
    program_.Resize(25, 80);
    program_.Settle(200);
    program_.Write("\x1bx");
    ASSERT_TRUE(program_.WaitForText("quit?", 5000));
    program_.Write("y");
    ASSERT_EQ(program_.WaitExit(10000), 0);
    std::ifstream in(capture_ + "/tone.raw", std::ios::binary);
    std::vector<char> raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (raw.empty()) GTEST_SKIP() << "ALSA's file plug-in wrote nothing here";
    long first = -1, last = -1;
    for (size_t i = 0; i + 1 < raw.size(); i += 2) {
      const int16_t sample = int16_t(uint8_t(raw[i]) | (uint8_t(raw[i + 1]) << 8));
      if (sample == 0) continue;
      if (first < 0) first = long(i / 2);
      last = long(i / 2);
    }
    ASSERT_GE(first, 0) << "F1 made no sidetone";
    const double span_ms = double(last - first) * 1000 / 48000;
    const double esc_ms = double(esc - f1) / 1000;
    std::printf("sidetone sounded %.1f ms; Esc came %.1f ms after F1\n", span_ms, esc_ms);
    EXPECT_LT(span_ms, esc_ms + 50) << "the tone went on after Esc";
    EXPECT_GT(span_ms, 100) << "F1 sounded";
  }

  static std::string MakeCaptureFolder() {
    char name[] = "/tmp/kolvarn-tone-XXXXXX";
    return mkdtemp(name) ? name : "/tmp";
  }

  std::string capture_ = MakeCaptureFolder();
  ContestFolder folder_{4500, "file:FILE=" + capture_ + "/tone.raw,FORMAT=raw"};
  PtyProgram program_{KOLVARN_BINARY, folder_.path()};
};

// 10,000 characters pasted into the message fill the type-ahead queue (the
// rest is dropped); Esc still gets in and stops the tone.
TEST_F(SidetoneOnPty, EscAfterAHugePasteSilencesTheToneAtOnce) {
  ExpectEscSilencesAtOnce([this] { program_.Write(std::string(10'000, 'k')); });
}

// In a window smaller than 80 x 25 typed keys are dropped, but not Esc.
TEST_F(SidetoneOnPty, EscInATooSmallWindowSilencesTheToneAtOnce) {
  ExpectEscSilencesAtOnce([this] {
    program_.Resize(24, 80);
    program_.WaitForText("enlarge", 2000);
  });
}

}  // namespace
}  // namespace kolvarn::testing
