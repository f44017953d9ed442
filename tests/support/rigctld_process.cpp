/*
 * Spawns the rigctld found on PATH on a loopback port chosen beforehand and polls it until it
 * answers a query. Start sets the port and the pid that the rest relies on: Command opens a new
 * connection to that port for each call, and the destructor kills and reaps that pid.
 */
#include "rigctld_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

#include "local_socket.h"

extern char** environ;

namespace kolvarn::testing {

RigctldProcess::~RigctldProcess() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
}

bool RigctldProcess::Start(const std::string& log_path) {
  // The probe is closed before the spawn so that the daemon can bind the same port.
  const int probe = ListenOnLoopback(port_);
  if (probe < 0) return false;
  close(probe);
  const std::string p = std::to_string(port_);
  std::vector<const char*> argv = {"rigctld", "-m", "1", "-T", "127.0.0.1", "-t", p.c_str()};
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  if (!log_path.empty()) {
    argv.push_back("-vvvvv");
    posix_spawn_file_actions_addopen(&files, 1, log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&files, 1, 2);
  }
  argv.push_back(nullptr);
  const int spawned = posix_spawnp(&pid_, "rigctld", &files, nullptr, const_cast<char**>(argv.data()), environ);
  posix_spawn_file_actions_destroy(&files);
  if (spawned != 0) {
    // posix_spawnp leaves the pid unspecified on failure; zero keeps the destructor from
    // signalling some other process.
    pid_ = 0;
    return false;
  }
  // A refused connection fails at once, so 200 tries with 10 ms between them allow about two
  // seconds.
  for (int i = 0; i < 200; ++i) {
    if (Command("f\n")) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

bool RigctldProcess::Command(const std::string& lines) const {
  const int fd = ConnectToLoopback(port_);
  if (fd < 0) return false;
  timeval tv{1, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  char buf[256];
  const bool ok = write(fd, lines.data(), lines.size()) == static_cast<ssize_t>(lines.size()) &&
                  read(fd, buf, sizeof buf) > 0;
  close(fd);
  return ok;
}

}  // namespace kolvarn::testing
