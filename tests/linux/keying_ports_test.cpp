/*
 * Tests how a port choice becomes an open keying line, and how values written to that line reach
 * the modem bits of a serial port or the control register of a parallel one. Most tests put
 * FakeDevices in place of the system calls: a test sets the starting state or the errors, opens a
 * port, writes values and then compares the recorded calls and the final state. The fake has to
 * outlive the ports and lines that use it, since closing a line still calls into it. The last test
 * opens a real pty instead.
 */
#include "platform/linux/keying_ports.h"

#include <fcntl.h>
#include <linux/ppdev.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <string>
#include <vector>

namespace kolvarn::linux_platform {
namespace {

// Stands in for the kernel: one device per path, its modem bits or control
// register, and every call in order.
class FakeDevices : public DeviceIo {
 public:
  // A path listed here fails to open with the given errno; a path not listed opens normally.
  std::map<std::string, int> open_errors;    // path -> errno
  // An entry stays in force for each later call of that request until the test removes it.
  std::map<unsigned long, int> ioctl_errors;  // request -> errno
  int modem = TIOCM_DTR | TIOCM_RTS | TIOCM_CTS;  // a freshly opened port has DTR and RTS up
  unsigned char control = 0x0C;
  std::vector<std::string> calls;
  struct ModemCall {
    unsigned long request;
    int bits;
    bool operator==(const ModemCall&) const = default;
  };
  std::vector<ModemCall> modem_calls;  // TIOCMBIS / TIOCMBIC in order
  std::vector<int> control_writes;
  // Successful opens less closes: 0 at the end of a test means that no descriptor was leaked.
  int open_fds = 0;

  int Open(const char* path, int flags) override {
    // Recorded before the error lookup, so a refused open shows up in the list too.
    calls.push_back(std::string("open ") + path);
    if (auto it = open_errors.find(path); it != open_errors.end()) {
      errno = it->second;
      return -1;
    }
    EXPECT_TRUE(flags & O_RDWR);
    ++open_fds;
    // One fixed descriptor for each successful open, which Ioctl checks for. Two devices open at
    // the same time could not be told apart.
    return 100;
  }
  int Ioctl(int fd, unsigned long request, void* arg) override {
    EXPECT_EQ(fd, 100);
    // The lookup comes before the switch, so a refused request changes neither the modem bits nor
    // the control register and is not recorded.
    if (auto it = ioctl_errors.find(request); it != ioctl_errors.end()) {
      errno = it->second;
      return -1;
    }
    switch (request) {
      case TIOCMGET: *static_cast<int*>(arg) = modem; break;
      case TIOCMBIS:
        // Only the bits named in the argument change, as with the real request; this lets a test
        // see that CTS survives the keying.
        modem |= *static_cast<int*>(arg);
        modem_calls.push_back({TIOCMBIS, *static_cast<int*>(arg)});
        break;
      case TIOCMBIC:
        modem &= ~*static_cast<int*>(arg);
        modem_calls.push_back({TIOCMBIC, *static_cast<int*>(arg)});
        break;
      case PPCLAIM: calls.push_back("claim"); break;
      case PPRELEASE: calls.push_back("release"); break;
      case PPRCONTROL: *static_cast<unsigned char*>(arg) = control; break;
      case PPWCONTROL:
        control = *static_cast<unsigned char*>(arg);
        control_writes.push_back(control);
        break;
      // An unknown request fails the test but still returns 0, so the code under test runs on.
      default: ADD_FAILURE() << "unexpected ioctl " << request;
    }
    return 0;
  }
  void Close(int) override {
    calls.push_back("close");
    --open_fds;
  }
};

// A choice counts from 1 and the array from 0: choice 4 opens /dev/ttyUSB0 and choice 5 opens
// /fake/lp0.
PortPaths Paths() {
  return {"/fake/com1", "/fake/com2", "/fake/com3", "/dev/ttyUSB0", "/fake/lp0", "/fake/lp1"};
}

// Bit 0 of a written value is DTR, the key, and bit 1 is RTS, the PTT. The steps build on each
// other, so the calls expected in one depend on the value before it: going from 2 to 1 raises DTR
// and then drops RTS, while 2 after 2 makes no call.
TEST(KeyingPorts, SerialBitsDriveDtrAndRtsAndCloseDropsThem) {
  FakeDevices dev;
  LinuxKeyingPorts ports(Paths(), dev);
  std::string error;
  auto line = ports.Open(4, error);
  ASSERT_TRUE(line) << error;
  EXPECT_EQ(dev.calls.front(), "open /dev/ttyUSB0");
  EXPECT_EQ(dev.modem & (TIOCM_DTR | TIOCM_RTS), 0) << "the lines the open raised are dropped at once";
  EXPECT_EQ(line->Read(), 0);

  using Call = FakeDevices::ModemCall;
  struct Step {
    uint8_t value;
    int dtr, rts;
    std::vector<Call> calls;  // each keying edge is one call that names only its line
  };
  const Step steps[] = {
      {2, 0, TIOCM_RTS, {{TIOCMBIS, TIOCM_RTS}}},         // PTT on
      {3, TIOCM_DTR, TIOCM_RTS, {{TIOCMBIS, TIOCM_DTR}}},  // key down
      {2, 0, TIOCM_RTS, {{TIOCMBIC, TIOCM_DTR}}},          // key up
      {2, 0, TIOCM_RTS, {}},                               // PTT again: nothing changes
      {1, TIOCM_DTR, 0, {{TIOCMBIS, TIOCM_DTR}, {TIOCMBIC, TIOCM_RTS}}},
      {0, 0, 0, {{TIOCMBIC, TIOCM_DTR}}},
  };
  for (const Step& s : steps) {
    // Emptied before each write so that the comparison sees the calls of this step alone.
    dev.modem_calls.clear();
    line->Write(s.value);
    EXPECT_EQ(dev.modem_calls, s.calls) << int{s.value};
    EXPECT_EQ(dev.modem & TIOCM_DTR, s.dtr) << int{s.value};
    EXPECT_EQ(dev.modem & TIOCM_RTS, s.rts) << int{s.value};
    EXPECT_EQ(dev.modem & TIOCM_CTS, TIOCM_CTS) << "other modem bits are kept";
    EXPECT_EQ(line->Read(), s.value);
  }
  // Raises both lines first; otherwise the check after the close would pass even if closing
  // dropped nothing.
  line->Write(3);
  line.reset();
  EXPECT_EQ(dev.modem & (TIOCM_DTR | TIOCM_RTS), 0) << "closing leaves key up and PTT off";
  EXPECT_EQ(dev.calls.back(), "close");
  EXPECT_EQ(dev.open_fds, 0);
}

// After a refused call the line's state is unknown: the next write names both lines.
TEST(KeyingPorts, SerialWriteAfterAFailedCallSetsBothLines) {
  FakeDevices dev;
  LinuxKeyingPorts ports(Paths(), dev);
  std::string error;
  auto line = ports.Open(1, error);
  ASSERT_TRUE(line) << error;
  dev.ioctl_errors[TIOCMBIS] = EIO;
  // The attempt to raise RTS is refused, so the fake's modem bits stay as they were.
  line->Write(2);
  dev.ioctl_errors.clear();
  dev.modem_calls.clear();
  line->Write(2);
  using Call = FakeDevices::ModemCall;
  // With no failure before it, a repeated 2 would make no call. Here RTS is raised and DTR cleared
  // explicitly, although DTR was down already.
  EXPECT_EQ(dev.modem_calls, (std::vector<Call>{{TIOCMBIS, TIOCM_RTS}, {TIOCMBIC, TIOCM_DTR}}));
  EXPECT_EQ(dev.modem & (TIOCM_DTR | TIOCM_RTS), TIOCM_RTS);
}

TEST(KeyingPorts, ParallelWritesTheControlRegisterAndRestoresIdleOnClose) {
  FakeDevices dev;
  // A starting value different from the idle value 8, so the test can tell that Read returns the
  // register as found and that closing writes idle rather than putting the old value back.
  dev.control = 0x04;
  LinuxKeyingPorts ports(Paths(), dev);
  std::string error;
  auto line = ports.Open(5, error);
  ASSERT_TRUE(line) << error;
  EXPECT_EQ(dev.calls, (std::vector<std::string>{"open /fake/lp0", "claim"}));
  EXPECT_EQ(line->Read(), 0x04);
  // The bits are STROBE 1, INIT 4 and SELECT IN 8: 13 is 8 + 4 + 1, and 5 is the same without
  // SELECT IN, so clearing that bit is what puts the key down.
  line->Write(13);  // PTT on
  line->Write(5);   // key down
  EXPECT_EQ(dev.control_writes, (std::vector<int>{13, 5}));
  line.reset();
  EXPECT_EQ(dev.control, 8) << "SELECT IN set, STROBE and INIT clear: key up, PTT off";
  // The port is claimed after the open and released before the close.
  EXPECT_EQ(dev.calls, (std::vector<std::string>{"open /fake/lp0", "claim", "release", "close"}));
}

TEST(KeyingPorts, NoneOpensNothing) {
  FakeDevices dev;
  LinuxKeyingPorts ports(Paths(), dev);
  std::string error;
  // The six paths serve choices 1 to 6. For 7 the result is null with an empty error, which sets
  // "no port wanted" apart from a failure, where the error has text.
  EXPECT_EQ(ports.Open(7, error), nullptr);
  EXPECT_EQ(error, "");
  EXPECT_TRUE(dev.calls.empty());
}

// Each case fails at one step, either the open or the first request that can tell a wrong device.
// Permission denied has to name the group that grants access, dialout for serial and lp for
// parallel, while a missing device must not send the operator looking for a group.
TEST(KeyingPorts, FailuresNameTheDeviceTheReasonAndTheGroup) {
  struct Case {
    int choice;
    const char* path;
    int open_errno;
    unsigned long failing_ioctl;
    int ioctl_errno;
    std::vector<std::string> expected_parts;
    std::vector<std::string> absent_parts;
  };
  const Case cases[] = {
      {1, "/fake/com1", EACCES, 0, 0, {"COM1", "/fake/com1", "Permission denied", "dialout"}, {}},
      {2, "/fake/com2", ENOENT, 0, 0, {"COM2", "/fake/com2", "No such file"}, {"dialout"}},
      {3, "/fake/com3", 0, TIOCMGET, ENOTTY, {"COM3", "/fake/com3", "not a serial port"}, {}},
      {5, "/fake/lp0", EACCES, 0, 0, {"LPT1", "/fake/lp0", "Permission denied", "lp group"}, {"dialout"}},
      {6, "/fake/lp1", 0, PPCLAIM, ENXIO, {"LPT2", "/fake/lp1", "claim"}, {}},
  };
  for (const Case& c : cases) {
    FakeDevices dev;
    // A zero in the table means that this step does not fail.
    if (c.open_errno) dev.open_errors[c.path] = c.open_errno;
    if (c.failing_ioctl) dev.ioctl_errors[c.failing_ioctl] = c.ioctl_errno;
    LinuxKeyingPorts ports(Paths(), dev);
    std::string error;
    EXPECT_EQ(ports.Open(c.choice, error), nullptr) << c.path;
    for (const std::string& part : c.expected_parts) {
      EXPECT_NE(error.find(part), std::string::npos) << error << " lacks " << part;
    }
    for (const std::string& part : c.absent_parts) {
      EXPECT_EQ(error.find(part), std::string::npos) << error << " has " << part;
    }
    // Matters most for the two cases where the open succeeds and the request after it fails: the
    // descriptor must not stay open.
    EXPECT_EQ(dev.open_fds, 0) << "a device that failed is closed again";
  }
}

// A pty is a tty without modem lines: the real system calls refuse it, and the
// error says so.
TEST(KeyingPorts, PtyIsRefusedWithAClearError) {
  int master = -1, slave = -1;
  char name[256];
  ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
  PortPaths paths = DefaultPortPaths();
  // Entry 0 serves choice 1 and entry 4 serves choice 5; the other entries keep their defaults and
  // are not opened.
  paths[0] = name;
  paths[4] = "/nonexistent/parport";
  LinuxKeyingPorts ports(paths);
  std::string error;
  EXPECT_EQ(ports.Open(1, error), nullptr);
  EXPECT_NE(error.find(name), std::string::npos) << error;
  EXPECT_NE(error.find("not a serial port"), std::string::npos) << error;
  EXPECT_EQ(ports.Open(5, error), nullptr);
  EXPECT_NE(error.find("/nonexistent/parport"), std::string::npos) << error;
  close(master);
  close(slave);
}

}  // namespace
}  // namespace kolvarn::linux_platform
