// CW through the radio's own keyer, end to end: the real binary on a pty, its
// radio Hamlib's dummy behind a real rigctld that traces every command. What
// the radio is told to send must be the message as expanded, at the speed
// shown; Esc must reach the radio as stop_morse; the keying line stays idle.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "pty_program.h"
#include "rigctld_process.h"

namespace kolvarn::testing {
namespace {

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class RadioKeyerOnPty : public ::testing::Test {
 protected:
  // Waits until the trace holds `text`; false after timeout_ms.
  bool TraceHas(const std::string& text, int timeout_ms) {
    for (int waited = 0; waited < timeout_ms; waited += 20) {
      if (Contents(trace_).find(text) != std::string::npos) return true;
      program_->Settle(20);
    }
    return false;
  }

  void SetUp() override {
    if (!radio_.Start(trace_)) GTEST_SKIP() << "rigctld is not installed or did not start";
    radio_.Command("F 14025000\nM CW 500\n");
    std::ofstream(folder_.path() + "/kolvarn.cfg", std::ios::app)
        << "RIG_MODEL = 2\nRIG_DEVICE = 127.0.0.1:" << radio_.port() << "\nRIG_KEYER = YES\n";
    program_ = std::make_unique<PtyProgram>(KOLVARN_BINARY, folder_.path());
    ASSERT_TRUE(program_->Started());
    ASSERT_TRUE(program_->ToOperatingScreen());
  }

  ContestFolder folder_{0};
  std::string trace_ = folder_.path() + "/rigctld.trace";
  RigctldProcess radio_;
  std::unique_ptr<PtyProgram> program_;
};

TEST_F(RadioKeyerOnPty, MessagesGoToTheRadioExpandedAndEscStopsIt) {
  // F1 is "TEST $ $ TEST" by default; the speed step 14 shows 22 WpM.
  program_->Write("\x1bOP");
  EXPECT_TRUE(TraceHas("KEYSPD' '22'", 3000)) << Contents(trace_);
  // rigctld's trace keeps the blank after its "b" command in the text.
  EXPECT_TRUE(TraceHas("b 'currVFO' ' TEST DL1ABC DL1ABC TEST'", 3000)) << Contents(trace_);
  program_->Write("\x1b");
  EXPECT_TRUE(TraceHas("cmd=stop_morse", 3000)) << "Esc reaches the radio";

  // F5 is "@": the call field as it stands when the message starts.
  program_->Write("ua9abc");
  program_->Settle(100);
  program_->Write("\x1b[15~");  // F5
  EXPECT_TRUE(TraceHas("b 'currVFO' ' UA9ABC'", 3000)) << Contents(trace_);
}

}  // namespace
}  // namespace kolvarn::testing
