#include "platform/linux/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keys.h"
#include "platform/linux/signals.h"

namespace kolvarn::linux_platform {
namespace {

// A terminal on a pty: the test types into the master side and reads what the
// program drew.
class PtyTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, &ws), 0);
    ASSERT_EQ(tcgetattr(slave_, &before_), 0);
    std::string error;
    terminal_ = Terminal::OpenOn(dup(slave_), screen_, CodePage::k437, error);
    ASSERT_TRUE(terminal_) << error;
    keyboard_ = std::make_unique<TerminalKeyboard>(*terminal_, CodePage::k437);
  }
  void TearDown() override {
    keyboard_.reset();
    terminal_.reset();
    close(slave_);
    close(master_);
    ClearTermination();
  }
  void Type(const std::string& bytes) { ASSERT_EQ(write(master_, bytes.data(), bytes.size()), ssize_t(bytes.size())); }
  std::string Drain() {
    std::string out;
    char buf[4096];
    pollfd p{master_, POLLIN, 0};
    while (poll(&p, 1, 20) > 0) {
      const ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) break;
      out.append(buf, size_t(n));
    }
    return out;
  }
  std::vector<uint8_t> ReadKeys(size_t n) {
    std::vector<uint8_t> keys;
    while (keys.size() < n) keys.push_back(keyboard_->ReadKey());
    return keys;
  }

  int master_ = -1, slave_ = -1;
  termios before_{};
  TextScreen screen_;
  std::unique_ptr<Terminal> terminal_;
  std::unique_ptr<TerminalKeyboard> keyboard_;
};

TEST_F(PtyTerminal, RawWhileRunningAndRestoredAfter) {
  termios t{};
  ASSERT_EQ(tcgetattr(slave_, &t), 0);
  EXPECT_FALSE(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN));
  EXPECT_FALSE(t.c_iflag & (IXON | ICRNL));
  terminal_->Restore();
  ASSERT_EQ(tcgetattr(slave_, &t), 0);
  EXPECT_EQ(t.c_lflag, before_.c_lflag);
  EXPECT_EQ(t.c_iflag, before_.c_iflag);
  EXPECT_EQ(t.c_oflag, before_.c_oflag);
  terminal_->Restore();  // twice is harmless
}

TEST_F(PtyTerminal, ControlKeysArriveAsData) {
  Type("\x03\x13\x14\x17\x11\x1a\x0a\x7f");
  EXPECT_EQ(ReadKeys(8), (std::vector<uint8_t>{3, 19, 20, 23, 17, 26, key::kCtrlEnter, key::kBackspace}));
}

TEST_F(PtyTerminal, SequencesBecomePcCodes) {
  Type("\x1b[2;5~\x1bOP\x1bx");
  EXPECT_EQ(ReadKeys(6), (std::vector<uint8_t>{0, key::kCtrlIns, 0, key::kF1, 0, key::kAltX}));
}

TEST_F(PtyTerminal, KeyPressedNeverWaitsForKeysAndALoneEscArrivesSoon) {
  EXPECT_FALSE(keyboard_->KeyPressed());
  Type("\x1b");
  // KeyPressed waits out the short Esc window at most once, then reports it.
  bool pressed = false;
  for (int i = 0; i < 3 && !pressed; ++i) pressed = keyboard_->KeyPressed();
  ASSERT_TRUE(pressed);
  EXPECT_EQ(keyboard_->ReadKey(), key::kEsc);
  EXPECT_FALSE(keyboard_->KeyPressed());
}

TEST_F(PtyTerminal, DrawsTheScreenAndTheTooSmallMessage) {
  Drain();
  screen_.GotoXY(1, 1);
  screen_.Write("CQ TEST");
  terminal_->BeforeWait();
  EXPECT_NE(Drain().find("CQ TEST"), std::string::npos);
  winsize small{};
  small.ws_row = 24;
  small.ws_col = 80;
  ioctl(master_, TIOCSWINSZ, &small);  // the kernel sends SIGWINCH to the pty's group; we raise it
  raise(SIGWINCH);
  terminal_->BeforeWait();
  EXPECT_NE(Drain().find("80 x 25"), std::string::npos);
  Type("a");
  EXPECT_FALSE(keyboard_->KeyPressed()) << "keys typed blind are not delivered";
  winsize ok{};
  ok.ws_row = 25;
  ok.ws_col = 80;
  ioctl(master_, TIOCSWINSZ, &ok);
  raise(SIGWINCH);
  terminal_->BeforeWait();
  EXPECT_NE(Drain().find("CQ TEST"), std::string::npos) << "full redraw after the resize";
}

TEST_F(PtyTerminal, TerminationSignalEndsTheProgramAtItsNextWait) {
  raise(SIGTERM);
  try {
    keyboard_->KeyPressed();
    FAIL() << "no ProgramExit";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.code, 128 + SIGTERM);
  }
}

}  // namespace
}  // namespace kolvarn::linux_platform
