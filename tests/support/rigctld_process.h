// A real rigctld with Hamlib's dummy radio on a free 127.0.0.1 port, for tests
// and benchmarks that need a radio a program reaches as a station does.
#pragma once

#include <sys/types.h>

#include <string>

namespace kolvarn::testing {

class RigctldProcess {
 public:
  RigctldProcess() = default;
  ~RigctldProcess();  // kills the daemon
  RigctldProcess(const RigctldProcess&) = delete;
  RigctldProcess& operator=(const RigctldProcess&) = delete;

  // Starts it and waits until it answers; false when rigctld is missing or
  // mute. With a log path it traces every command it gets (-vvvvv) into it.
  bool Start(const std::string& log_path = {});
  // Sends protocol lines on a connection of their own and waits for the first
  // answer; false when none came.
  bool Command(const std::string& lines) const;
  int port() const { return port_; }

 private:
  int port_ = 0;
  pid_t pid_ = 0;
};

}  // namespace kolvarn::testing
