#include "platform/linux/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "platform/keys.h"
#include "platform/linux/signals.h"
#include "platform/linux/system_services.h"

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
    // Taken before OpenOn changes the modes; the restore test compares against it.
    ASSERT_EQ(tcgetattr(slave_, &before_), 0);
    std::string error;
    // The terminal gets a duplicate, so slave_ remains the fixture's own descriptor for reading
    // the modes and for closing in TearDown.
    terminal_ = Terminal::OpenOn(dup(slave_), screen_, CodePage::k437, error);
    ASSERT_TRUE(terminal_) << error;
    keyboard_ = std::make_unique<TerminalKeyboard>(*terminal_);
  }
  void TearDown() override {
    // The keyboard is built on the terminal and so goes first, and both go before the descriptors
    // close.
    keyboard_.reset();
    terminal_.reset();
    close(slave_);
    close(master_);
    ClearTermination();
  }
  static uint64_t Now() { return MonotonicTimer().NowUs(); }
  void Type(const std::string& bytes) { ASSERT_EQ(write(master_, bytes.data(), bytes.size()), ssize_t(bytes.size())); }
  // Collects output until the master has been silent for 20 ms, since poll then returns 0. Called
  // for its effect alone, it throws away what was drawn so far.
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
  // Blocks until n bytes have come. An extended key counts as two, a 0 and then its code.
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
  // With ISIG and IXON off, 3 raises no SIGINT, and 19 and 17 do not stop and start the output.
  // Only 10 and 127 are translated.
  Type("\x03\x13\x14\x17\x11\x1a\x0a\x7f");
  EXPECT_EQ(ReadKeys(8), (std::vector<uint8_t>{3, 19, 20, 23, 17, 26, key::kCtrlEnter, key::kBackspace}));
}

TEST_F(PtyTerminal, SequencesBecomePcCodes) {
  // Three sequences give six bytes: Esc [2;5~ is Ctrl+Ins, Esc O P is F1 and Esc x is Alt+X.
  Type("\x1b[2;5~\x1bOP\x1bx");
  EXPECT_EQ(ReadKeys(6), (std::vector<uint8_t>{0, key::kCtrlIns, 0, key::kF1, 0, key::kAltX}));
}

// Only the start-up queries' answers count: the same bytes later in the run
// (pasted, or sent by a hostile program) must not turn ESC+key Alt off.
TEST_F(PtyTerminal, TerminalAnswersAreBelievedOnlyUntilTheLastStartUpAnswer) {
  Type("\x1b[?0u\x1b[?1;2c");  // the real answers: no key reports
  Type("\x1b[?1u\x1b[?62;22c"); // a spoof claiming the CSI-u protocol
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  Type("\x1bx");
  EXPECT_EQ(ReadKeys(2), (std::vector<uint8_t>{0, key::kAltX}));
}

TEST_F(PtyTerminal, KeyPressedNeverWaitsForKeysAndALoneEscArrivesSoon) {
  EXPECT_FALSE(keyboard_->KeyPressed());
  const uint64_t t0 = Now();
  Type("\x1b");
  ASSERT_TRUE(keyboard_->WaitForKeyUntilUs(t0 + 500'000));
  const uint64_t waited = Now() - t0;
  EXPECT_GE(waited, TimedKeyDecoder::kEscWindowUs) << "a lone Esc waits out its window";
  EXPECT_LT(waited, 200'000u);
  EXPECT_EQ(keyboard_->ReadKey(), key::kEsc);
  EXPECT_FALSE(keyboard_->KeyPressed());
}

TEST_F(PtyTerminal, AWaitEndsAtItsDeadlineOrTheMomentAKeyArrives) {
  // The best of a few waits: a loaded machine may run the thread late now
  // and then, while a wait that overshoots its deadline does so every time.
  uint64_t least_late = UINT64_MAX;
  for (int i = 0; i < 5; ++i) {
    const uint64_t deadline = Now() + 30'000;
    EXPECT_FALSE(keyboard_->WaitForKeyUntilUs(deadline));
    least_late = std::min(least_late, Now() - deadline);
  }
  EXPECT_LT(least_late, 5'000u) << "the deadline is kept";

  const uint64_t t0 = Now();
  std::thread typist([this] {
    usleep(20'000);
    Type("a");
  });
  const bool key = keyboard_->WaitForKeyUntilUs(t0 + 5'000'000);
  const uint64_t waited = Now() - t0;
  typist.join();
  ASSERT_TRUE(key);
  EXPECT_GE(waited, 19'000u);
  EXPECT_LT(waited, 1'000'000u) << "woken by the key, not by the deadline";
  EXPECT_EQ(keyboard_->ReadKey(), 'a');
}

// News from another thread (a new radio reading) ends the entry line's wait,
// and only that wait: a timed wait for a key goes on to its deadline.
TEST_F(PtyTerminal, NewsEndsTheWaitForKeyOrNewsOnly) {
  const uint64_t t0 = Now();
  std::thread radio([] {
    usleep(20'000);
    WakeMainThread();
  });
  EXPECT_FALSE(keyboard_->WaitForKeyOrNewsUntilUs(t0 + 5'000'000));
  const uint64_t waited = Now() - t0;
  radio.join();
  EXPECT_GE(waited, 19'000u);
  EXPECT_LT(waited, 1'000'000u) << "woken by the news, not by the deadline";

  const uint64_t quiet = Now() + 30'000;
  EXPECT_FALSE(keyboard_->WaitForKeyOrNewsUntilUs(quiet));
  EXPECT_GE(Now(), quiet) << "news is taken once";
  std::thread again([] {
    usleep(10'000);
    WakeMainThread();
  });
  const uint64_t deadline = Now() + 60'000;
  EXPECT_FALSE(keyboard_->WaitForKeyUntilUs(deadline));
  EXPECT_GE(Now(), deadline) << "the keyer's waits keep their deadlines";
  again.join();
  // The wait for a key left the second wake-up pending; taking it here keeps it from the next
  // test.
  TakeNews();
}

// Keys typed while the program does not look at the keyboard (a tone, a
// rewrite) keep the times they were typed at: Esc and a letter 30 ms apart
// are Esc and the letter, not Alt+letter.
TEST_F(PtyTerminal, EscAndALetterTypedApartStayApartWhileTheProgramIsBusy) {
  Type("\x1b");
  usleep(30'000);
  Type("R");
  usleep(30'000);  // busy: nothing read meanwhile
  EXPECT_EQ(ReadKeys(2), (std::vector<uint8_t>{key::kEsc, 'R'}));
}

// A huge paste fills the type-ahead buffer; the rest is dropped with a beep,
// and an Esc typed after it still gets in.
TEST_F(PtyTerminal, TypeAheadIsBoundedAndEscAlwaysGetsIn) {
  std::thread paster([this] {
    const std::string paste(10'000, 'a');
    for (size_t at = 0; at < paste.size(); at += 500) {
      Type(paste.substr(at, 500));
      usleep(1'000);
    }
    usleep(20'000);
    Type("\x1b");
  });
  paster.join();
  // The loop below stops at the first moment without a key, so the lone Esc has to be past its
  // window by then.
  usleep(50'000);
  ASSERT_TRUE(keyboard_->WaitForKeyUntilUs(Now() + 1'000'000));
  size_t letters = 0;
  uint8_t last = 0;
  while (keyboard_->KeyPressed()) {
    last = keyboard_->ReadKey();
    if (last == 'a') ++letters;
  }
  EXPECT_EQ(letters, KeyQueue::kCapacity);
  EXPECT_EQ(last, key::kEsc);
  EXPECT_NE(Drain().find('\a'), std::string::npos) << "dropped keys beep";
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
  ASSERT_EQ(raise(SIGWINCH), 0);
  terminal_->BeforeWait();
  EXPECT_NE(Drain().find("80 x 25"), std::string::npos);
  Type("a");
  usleep(20'000);
  EXPECT_FALSE(keyboard_->KeyPressed()) << "keys typed blind are not delivered";
  // The letters are dropped like the a before them, and only the Esc gets through.
  Type("bc\x1b");
  ASSERT_TRUE(keyboard_->WaitForKeyUntilUs(Now() + 1'000'000)) << "Esc still stops what is going on";
  EXPECT_EQ(keyboard_->ReadKey(), key::kEsc);
  EXPECT_FALSE(keyboard_->KeyPressed());
  winsize ok{};
  ok.ws_row = 25;
  ok.ws_col = 80;
  ioctl(master_, TIOCSWINSZ, &ok);
  ASSERT_EQ(raise(SIGWINCH), 0);
  terminal_->BeforeWait();
  EXPECT_NE(Drain().find("CQ TEST"), std::string::npos) << "full redraw after the resize";
}

TEST_F(PtyTerminal, TerminationSignalEndsTheProgramAtItsNextWait) {
  // The signal does not end the process itself: the next keyboard call throws, with 128 + 15 = 143
  // as the code.
  ASSERT_EQ(raise(SIGTERM), 0);
  try {
    keyboard_->KeyPressed();
    FAIL() << "no ProgramExit";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.code, 128 + SIGTERM);
  }
}

}  // namespace
}  // namespace kolvarn::linux_platform
