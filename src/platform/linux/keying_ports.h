// Keying lines on Linux: COM ports as serial devices (bit 0 drives DTR, the
// key; bit 1 drives RTS, PTT) and LPT ports as ppdev parallel ports (the byte
// is the control register). Device calls go through DeviceIo so tests can
// stand in for the kernel.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "platform/platform.h"

namespace kolvarn::linux_platform {

class DeviceIo {
 public:
  virtual ~DeviceIo() = default;
  virtual int Open(const char* path, int flags) = 0;  // fd, or -1 with errno set
  virtual int Ioctl(int fd, unsigned long request, void* arg) = 0;  // -1 with errno on failure
  virtual void Close(int fd) = 0;
};

DeviceIo& SystemDeviceIo();

// Device paths for port choices 1..6 (COM1..COM4, LPT1, LPT2).
using PortPaths = std::array<std::string, 6>;
PortPaths DefaultPortPaths();

class LinuxKeyingPorts : public KeyingPorts {
 public:
  explicit LinuxKeyingPorts(PortPaths paths, DeviceIo& io = SystemDeviceIo());
  std::unique_ptr<KeyingLine> Open(int choice, std::string& error) override;

 private:
  PortPaths paths_;
  DeviceIo& io_;
};

}  // namespace kolvarn::linux_platform
