// A real nats-server with JetStream on a free 127.0.0.1 port and a store
// folder of its own, for tests and benchmarks of the shared log on loopback.
// Faults as a station meets them: killed outright, stopped (it keeps its
// connections but answers nothing), started again with its store or empty.
#pragma once

#include <sys/types.h>

#include <string>

namespace kolvarn::testing {

class NatsServerProcess {
 public:
  NatsServerProcess();
  ~NatsServerProcess();  // kills the server and removes its folder
  NatsServerProcess(const NatsServerProcess&) = delete;
  NatsServerProcess& operator=(const NatsServerProcess&) = delete;

  // Starts it and waits until it takes connections; false when nats-server is
  // missing or does not come up. `extra` is appended to its configuration
  // (accounts, users); `empty` starts it with an empty store.
  bool Start(const std::string& extra = {}, bool empty = false);
  void Kill();     // kill -9; Start again brings it back on the same port
  void Stall();    // SIGSTOP
  void Resume();   // SIGCONT
  bool Running() const { return pid_ > 0; }
  int port() const { return port_; }
  std::string Url() const { return "nats://127.0.0.1:" + std::to_string(port_); }
  const std::string& folder() const { return folder_; }

 private:
  std::string folder_;
  int port_ = 0;
  pid_t pid_ = 0;
  bool stalled_ = false;
};

}  // namespace kolvarn::testing
