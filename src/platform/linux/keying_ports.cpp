#include "platform/linux/keying_ports.h"

#include <fcntl.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/linux/signals.h"

namespace kolvarn::linux_platform {
namespace {

class SystemIo : public DeviceIo {
 public:
  int Open(const char* path, int flags) override { return ::open(path, flags); }
  int Ioctl(int fd, unsigned long request, void* arg) override { return ::ioctl(fd, request, arg); }
  void Close(int fd) override { ::close(fd); }
};

const char* kLabels[6] = {"COM1", "COM2", "COM3", "COM4", "LPT1", "LPT2"};

std::string Failure(int choice, const std::string& path, const char* what, int err) {
  std::string text = std::string(kLabels[choice - 1]) + " (" + path + "): " + what + std::strerror(err);
  if (err == EACCES || err == EPERM) {
    text += choice <= 4 ? "; the user must be in the dialout group" : "; the user must be in the lp group";
  }
  return text;
}

// Each write sets and clears only the lines whose bit changed (TIOCMBIS /
// TIOCMBIC), so a keying edge is one call into the driver: on a USB adapter a
// read-modify-write would cost a second round trip to the device per edge,
// and the other modem-control bits (OUT1, OUT2, LOOP) are never touched.
class SerialLine final : public KeyingLine {
 public:
  // The port was opened with DTR and RTS dropped.
  SerialLine(DeviceIo& io, int fd) : io_(io), fd_(fd), slot_(RegisterKeyingLine(fd, LineKind::kSerial, 0)) {}
  ~SerialLine() override {
    int both = TIOCM_DTR | TIOCM_RTS;
    io_.Ioctl(fd_, TIOCMBIC, &both);  // whatever was written last: key up, PTT off
    UnregisterKeyingLine(slot_);
    io_.Close(fd_);
  }
  uint8_t Read() override {
    int bits = 0;
    if (io_.Ioctl(fd_, TIOCMGET, &bits) != 0) return 0;
    return static_cast<uint8_t>(((bits & TIOCM_DTR) ? 1 : 0) | ((bits & TIOCM_RTS) ? 2 : 0));
  }
  void Write(uint8_t value) override {
    if (TerminationSignal()) value = 0;  // on the way out: the line stays dropped
    const int want = Lines(value);
    // After a failed call the lines' state is not known: set and clear both.
    const int changed = known_ ? (want ^ lines_) : (TIOCM_DTR | TIOCM_RTS);
    int set = want & changed;
    int clear = ~want & changed & (TIOCM_DTR | TIOCM_RTS);
    bool ok = true;
    if (set != 0) ok = io_.Ioctl(fd_, TIOCMBIS, &set) == 0;
    if (clear != 0) ok = io_.Ioctl(fd_, TIOCMBIC, &clear) == 0 && ok;
    known_ = ok;
    lines_ = want;
  }

 private:
  static int Lines(uint8_t value) { return ((value & 1) ? TIOCM_DTR : 0) | ((value & 2) ? TIOCM_RTS : 0); }

  DeviceIo& io_;
  int fd_;
  int slot_;
  int lines_ = 0;  // DTR / RTS as last written
  bool known_ = true;
};

class ParallelLine final : public KeyingLine {
 public:
  ParallelLine(DeviceIo& io, int fd, uint8_t idle)
      : io_(io), fd_(fd), idle_(idle), slot_(RegisterKeyingLine(fd, LineKind::kParallel, idle)) {}
  ~ParallelLine() override {
    Write(idle_);
    UnregisterKeyingLine(slot_);
    io_.Ioctl(fd_, PPRELEASE, nullptr);
    io_.Close(fd_);
  }
  uint8_t Read() override {
    unsigned char c = 0;
    if (io_.Ioctl(fd_, PPRCONTROL, &c) != 0) return 0;
    return c;
  }
  void Write(uint8_t value) override {
    if (TerminationSignal()) value = idle_;
    unsigned char c = value;
    io_.Ioctl(fd_, PPWCONTROL, &c);
  }

 private:
  DeviceIo& io_;
  int fd_;
  uint8_t idle_;
  int slot_;
};

}  // namespace

DeviceIo& SystemDeviceIo() {
  static SystemIo io;
  return io;
}

PortPaths DefaultPortPaths() {
  return {"/dev/ttyS0", "/dev/ttyS1", "/dev/ttyS2", "/dev/ttyS3", "/dev/parport0", "/dev/parport1"};
}

LinuxKeyingPorts::LinuxKeyingPorts(PortPaths paths, DeviceIo& io) : paths_(std::move(paths)), io_(io) {}

std::unique_ptr<KeyingLine> LinuxKeyingPorts::Open(int choice, std::string& error) {
  error.clear();
  if (choice < 1 || choice > 6) return nullptr;  // NONE
  const std::string& path = paths_[choice - 1];
  if (choice <= 4) {
    const int fd = io_.Open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
      error = Failure(choice, path, "cannot open: ", errno);
      return nullptr;
    }
    // A tty without modem lines (a pty, a console) refuses TIOCMGET.
    int bits = 0;
    if (io_.Ioctl(fd, TIOCMGET, &bits) != 0) {
      const int err = errno;
      io_.Close(fd);
      error = Failure(choice, path, "not a serial port: ", err);
      return nullptr;
    }
    // Opening a serial port raises DTR and RTS; drop them at once.
    bits = TIOCM_DTR | TIOCM_RTS;
    if (io_.Ioctl(fd, TIOCMBIC, &bits) != 0) {
      const int err = errno;
      io_.Close(fd);
      error = Failure(choice, path, "cannot set the modem lines: ", err);
      return nullptr;
    }
    return std::make_unique<SerialLine>(io_, fd);
  }
  const int fd = io_.Open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) {
    error = Failure(choice, path, "cannot open: ", errno);
    return nullptr;
  }
  if (io_.Ioctl(fd, PPCLAIM, nullptr) != 0) {
    const int err = errno;
    io_.Close(fd);
    error = Failure(choice, path, "cannot claim the parallel port: ", err);
    return nullptr;
  }
  unsigned char control = 0;
  if (io_.Ioctl(fd, PPRCONTROL, &control) != 0) {
    const int err = errno;
    io_.Ioctl(fd, PPRELEASE, nullptr);
    io_.Close(fd);
    error = Failure(choice, path, "cannot read the control register: ", err);
    return nullptr;
  }
  // Key up, PTT off: SELECT IN set, STROBE and INIT clear, upper bits kept.
  const auto idle = static_cast<uint8_t>((control & 0xF0) | 0x08);
  return std::make_unique<ParallelLine>(io_, fd, idle);
}

}  // namespace kolvarn::linux_platform
