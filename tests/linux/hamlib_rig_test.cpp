// The Hamlib radio against what a station really has: Hamlib's dummy radio
// behind a real rigctld on 127.0.0.1, a port where nothing listens, a server
// that never answers, a model Hamlib does not know.
#include "platform/linux/hamlib_rig.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "local_socket.h"
#include "platform/linux/monotonic_clock.h"

// Checks that HamlibRig reports no radio, a fault with its reason, a wait or a live reading, and
// that it recovers when its daemon returns. The rig is watched only from outside: tests poll
// Latest() through WaitFor and count the calls of its news callback. Rigctld runs the real daemon
// as a child process and sets frequency and mode over its own TCP connections, while the rig
// connects to the same port. The environment declared here is handed to that child.
extern char** environ;

namespace kolvarn::linux_platform {
namespace {

using Clock = std::chrono::steady_clock;
using State = RigReading::State;

// Tries each PATH entry in turn. For "/a:/b" the entries start at 0 and 3; min() turns the missing
// last colon into the length 5, and start 6 then ends the loop.
bool HaveRigctld() {
  const char* path = std::getenv("PATH");  // NOLINT(concurrency-mt-unsafe): before any thread
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    const size_t end = std::min(dirs.find(':', start), dirs.size());
    if (access((dirs.substr(start, end - start) + "/rigctld").c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

// The listener is closed before returning, so the number can serve a daemon that binds it or a
// test that needs nobody listening.
int FreePort() {
  int port = 0;
  const int fd = ListenOnLoopback(port);
  close(fd);
  return port;
}

// Waits up to `ms` for the reading to satisfy `ok`.
template <typename Pred>
RigReading WaitFor(HamlibRig& rig, Pred ok, int ms = 5000) {
  // On a timeout the last reading comes back just the same, so callers must check it themselves.
  const auto end = Clock::now() + std::chrono::milliseconds(ms);
  RigReading r = rig.Latest();
  while (!ok(r) && Clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    r = rig.Latest();
  }
  return r;
}

class Rigctld {
 public:
  explicit Rigctld(int port) : port_(port) { Start(); }
  ~Rigctld() { Stop(); }
  void Start() {
    const std::string p = std::to_string(port_);
    // PTT by CAT, as a radio that takes set_ptt has it.
    const char* argv[] = {"rigctld", "-m", "1", "-P", "RIG", "-T", "127.0.0.1", "-t", p.c_str(), nullptr};
    posix_spawnp(&pid_, "rigctld", nullptr, nullptr, const_cast<char**>(argv), environ);
    // Ready once it accepts a command.
    for (int i = 0; i < 200 && !CommandOnce("f\n"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = 0;
  }
  // Sends rigctld protocol lines and reads the first answer. A daemon just
  // started sometimes drops the first connections: a few tries.
  bool Command(const std::string& lines) {
    for (int i = 0; i < 10; ++i) {
      if (CommandOnce(lines)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }
  // The first line of the answer to one command.
  std::string Answer(const std::string& line) {
    std::string answer;
    CommandOnce(line, &answer);
    return answer.substr(0, answer.find('\n'));
  }

 private:
  bool CommandOnce(const std::string& lines, std::string* answer = nullptr) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port_));
    bool ok = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
              write(fd, lines.data(), lines.size()) == static_cast<ssize_t>(lines.size());
    if (ok) {
      timeval tv{1, 0};
      setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
      char buf[256];
      const ssize_t n = read(fd, buf, sizeof buf);
      ok = n > 0;
      if (ok && answer != nullptr) answer->assign(buf, static_cast<size_t>(n));
      std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the rest of the answers
    }
    close(fd);
    return ok;
  }

  int port_;
  pid_t pid_ = 0;
};

TEST(HamlibRig, NoModelIsNoRadio) {
  HamlibRig rig(RigSettings{});
  EXPECT_EQ(rig.Latest().state, State::kNone);
}

TEST(HamlibRig, FaultsSayWhy) {
  struct Case {
    RigSettings settings;
    const char* why;
  };
  const Case cases[] = {
      {{99999999, "", 0}, "Hamlib knows no radio model 99999999"},
      {{2, "127.0.0.1:" + std::to_string(FreePort()), 0}, "no answer on 127.0.0.1:"},
      // A USB CAT cable that is not plugged in (a path that cannot exist).
      {{3073, "/nonexistent/kolvarn-test/ttyUSB9", 19200}, "no answer on /nonexistent/kolvarn-test/ttyUSB9: "},
  };
  for (const Case& c : cases) {
    HamlibRig rig(c.settings, {}, RigTiming{50, 100, 300});
    const RigReading r = WaitFor(rig, [](const RigReading& x) { return x.state == State::kFault; });
    EXPECT_EQ(r.state, State::kFault) << c.why;
    EXPECT_NE(r.fault.find(c.why), std::string::npos) << r.fault;
  }
}

// Hamlib on the operator's own terminal reads the keys and sets the line to
// the radio's speed: such a device is refused before anything opens it.
TEST(HamlibRig, TheOperatorsTerminalIsNoRadio) {
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  const std::string slave_path = ptsname(master);
  const int saved_stdin = dup(0);
  ASSERT_EQ(dup2(slave, 0), 0);  // the pty is now "the terminal we run in"
  const std::string as_stdin = TerminalDeviceProblem(slave_path);
  HamlibRig rig({3073, slave_path, 19200}, {}, RigTiming{50, 100, 300});
  const RigReading r = rig.Latest();
  dup2(saved_stdin, 0);
  close(saved_stdin);
  EXPECT_NE(as_stdin.find("is the terminal kolvarn runs in"), std::string::npos) << as_stdin;
  EXPECT_EQ(r.state, State::kFault);
  EXPECT_EQ(r.fault, as_stdin);
  EXPECT_EQ(TerminalDeviceProblem(slave_path), "") << "another pty may be a virtual serial link";
  EXPECT_NE(TerminalDeviceProblem("/dev/tty").find("the terminal"), std::string::npos);
  if (access("/dev/tty1", F_OK) == 0) {
    EXPECT_NE(TerminalDeviceProblem("/dev/tty1").find("a console"), std::string::npos);
  }
  EXPECT_EQ(TerminalDeviceProblem("/nonexistent/ttyUSB0"), "") << "left to Hamlib, which says why";
  close(slave);
  close(master);
}

TEST(HamlibRig, QuittingDoesNotWaitForARadioThatHangs) {
  int port = 0;
  const int server = ListenOnLoopback(port);  // accepts connections (the backlog) and never answers
  ASSERT_GE(server, 0);
  // Declared before the rig, so the counter outlives the callback that refers to it.
  std::atomic<int> news{0};
  const auto start = Clock::now();
  {
    HamlibRig rig({2, "127.0.0.1:" + std::to_string(port), 0}, [&news] { ++news; },
                  RigTiming{50, 100, 10000});
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(rig.Latest().state, State::kWaiting);
  }
  // The block above has ended, so the measured time includes the rig's destructor, which must not
  // sit out the 10 s.
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(2000)) << "the radio's own timeout is 10 s";
  close(server);
}

TEST(HamlibRig, FollowsRigctldLosesItAndFindsItAgain) {
  if (!HaveRigctld()) GTEST_SKIP() << "rigctld not installed";
  const int port = FreePort();
  Rigctld daemon(port);
  ASSERT_TRUE(daemon.Command("F 7025000\nM CW 500\n"));
  std::atomic<int> news{0};
  HamlibRig rig({2, "127.0.0.1:" + std::to_string(port), 0}, [&news] { ++news; }, RigTiming{50, 100, 500});

  RigReading r = WaitFor(rig, [](const RigReading& x) { return x.frequency_hz == 7025000; });
  EXPECT_EQ(r.state, State::kOk);
  EXPECT_EQ(r.mode, RigMode::kCw);
  const int told = news.load();
  EXPECT_GE(told, 1);

  ASSERT_TRUE(daemon.Command("F 14200000\nM USB 2400\n"));
  r = WaitFor(rig, [](const RigReading& x) { return x.frequency_hz == 14200000 && x.mode == RigMode::kUsb; });
  EXPECT_EQ(r.mode, RigMode::kUsb);
  EXPECT_GT(news.load(), told) << "each change wakes the main thread";

  daemon.Stop();
  r = WaitFor(rig, [](const RigReading& x) { return x.state == State::kFault; });
  EXPECT_EQ(r.state, State::kFault);
  EXPECT_FALSE(r.fault.empty());

  daemon.Start();
  ASSERT_TRUE(daemon.Command("F 21025000\nM CWR 500\n"));
  // The two settings are two commands: a reading may fall between them.
  r = WaitFor(rig, [](const RigReading& x) { return x.frequency_hz == 21025000 && x.mode == RigMode::kCwReverse; });
  EXPECT_EQ(r.state, State::kOk);
  EXPECT_EQ(r.mode, RigMode::kCwReverse);
}

// A server that floods answer lines kept Hamlib's read, and the rig thread,
// busy at full CPU for as long as it ran. The call is now cut off, said so,
// and the server tried again only after a long pause.
TEST(HamlibRig, AServerThatFloodsLinesCostsLittleCpu) {
  int port = 0;
  const int listener = ListenOnLoopback(port);
  ASSERT_GE(listener, 0);
  std::atomic<bool> done{false};
  std::thread server([&] {
    const std::string lines = [] {
      std::string s;
      for (int i = 0; i < 1000; ++i) s += "14025000\n";
      return s;
    }();
    while (!done) {
      pollfd p{listener, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      const int c = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
      if (c < 0) continue;
      // Never blocked in send, so that the test's end is never held up.
      while (!done) {
        if (send(c, lines.data(), lines.size(), MSG_NOSIGNAL | MSG_DONTWAIT) > 0) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) break;
        pollfd out{c, POLLOUT, 0};
        poll(&out, 1, 50);
      }
      close(c);
    }
  });
  {
    // Tried again ten retry pauses (5 s) after a cut: none inside the window below.
    HamlibRig rig({2, "127.0.0.1:" + std::to_string(port), 0}, {}, RigTiming{50, 500, 500});
    // Hamlib gives up by itself on some floods ("Protocol error") and is tried
    // again after the usual pause; the one that would spin is cut off.
    const RigReading r = WaitFor(
        rig, [](const RigReading& x) { return x.fault.find("without end") != std::string::npos; }, 10000);
    EXPECT_EQ(r.state, State::kFault);
    EXPECT_NE(r.fault.find("without end"), std::string::npos) << r.fault;
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    std::this_thread::sleep_for(std::chrono::milliseconds(3000));
    getrusage(RUSAGE_SELF, &after);
    const auto us = [](const timeval& t) { return t.tv_sec * 1000000L + t.tv_usec; };
    const long cpu = us(after.ru_utime) - us(before.ru_utime) + us(after.ru_stime) - us(before.ru_stime);
    // Spinning, the thread took a core's worth; a loaded machine may give it
    // half of one, which is still far above this.
    EXPECT_LT(cpu, 1'000'000) << "CPU time in the 3 s after the cut, microseconds";
  }
  done = true;
  server.join();
  close(listener);
}

// A reading asked for comes at once, not at the next poll, and shows the VFO
// as it is now: Hamlib's answer cache (half a second by default) is off, so a
// VFO moved just after a poll is not hidden behind the poll's answer.
TEST(HamlibRig, AReadingAskedForIsFreshAndComesBeforeThePoll) {
  if (!HaveRigctld()) GTEST_SKIP() << "rigctld not installed";
  const int port = FreePort();
  Rigctld daemon(port);
  ASSERT_TRUE(daemon.Command("F 7025000\nM CW 500\n"));
  HamlibRig rig({2, "127.0.0.1:" + std::to_string(port), 0}, {}, RigTiming{3000, 100, 500});
  RigReading r = WaitFor(rig, [](const RigReading& x) { return x.frequency_hz == 7025000; });
  ASSERT_EQ(r.state, State::kOk);
  for (const uint64_t hz : {14025000u, 21025000u}) {
    ASSERT_TRUE(daemon.Command("F " + std::to_string(hz) + "\n"));
    const uint64_t since = MonotonicUs();
    rig.RequestReading();
    ASSERT_TRUE(rig.AwaitReadingAskedSince(since, since + 2'000'000)) << "2 s, far inside the 3 s poll";
    r = rig.Latest();
    EXPECT_GE(r.asked_at_us, since);
    EXPECT_EQ(r.frequency_hz, hz);
  }
  EXPECT_FALSE(rig.AwaitReadingAskedSince(MonotonicUs() + 10'000'000, MonotonicUs() + 20'000))
      << "nothing asked: the wait ends at its deadline";
}

// Voice messages key the radio by CAT: PTT on while asked, off after, and off
// when the program ends with it on.
TEST(HamlibRig, CatPttFollowsWhatIsAskedAndIsLeftOff) {
  if (!HaveRigctld()) GTEST_SKIP() << "rigctld not installed";
  const int port = FreePort();
  Rigctld daemon(port);
  ASSERT_TRUE(daemon.Command("f\n"));
  const auto ptt_becomes = [&daemon](const std::string& want) {
    std::string got;
    for (int i = 0; i < 60 && (got = daemon.Answer("t\n")) != want; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return got == want;
  };
  {
    RigSettings settings{2, "127.0.0.1:" + std::to_string(port), 0};
    settings.ptt = true;
    HamlibRig rig(settings, {}, RigTiming{100, 100, 500});
    ASSERT_TRUE(rig.KeysPtt());
    ASSERT_EQ(WaitFor(rig, [](const RigReading& r) { return r.state == State::kOk; }).state, State::kOk);
    rig.SetPtt(true);
    EXPECT_TRUE(ptt_becomes("1")) << "on while a message plays";
    rig.SetPtt(false);
    EXPECT_TRUE(ptt_becomes("0")) << "off after it";
    rig.SetPtt(true);
    EXPECT_TRUE(ptt_becomes("1"));
  }
  EXPECT_TRUE(ptt_becomes("0")) << "a radio left transmitting when the program ends";
  RigSettings without{2, "127.0.0.1:" + std::to_string(port), 0};
  HamlibRig plain(without, {}, RigTiming{100, 100, 500});
  EXPECT_FALSE(plain.KeysPtt()) << "CAT PTT only when the settings ask for it";
}

}  // namespace
}  // namespace kolvarn::linux_platform
