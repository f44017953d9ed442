/*
 * Runs nats-server as a child process whose configuration, log and store live in one temporary
 * folder. Start writes the configuration, spawns the server and waits for its greeting; Kill ends
 * and reaps it but leaves the port and the store for the next Start. A pid_ of 0 means there is no
 * child.
 */
#include "nats_server_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "local_socket.h"

extern char** environ;

namespace kolvarn::testing {
namespace {

// The server greets every connection with its INFO line at once.
bool Greets(int port) {
  const int fd = ConnectToLoopback(port);
  if (fd < 0) return false;
  // A stopped server's connections are still accepted by the kernel but bring no data, so without
  // this limit the read would hang.
  timeval tv{1, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  char buf[5] = {};
  const bool ok = read(fd, buf, 4) == 4 && std::string(buf, 4) == "INFO";
  close(fd);
  return ok;
}

}  // namespace

NatsServerProcess::NatsServerProcess() {
  char name[] = "/tmp/kolvarn-nats-XXXXXX";
  // On failure folder_ stays empty, and Start then returns false.
  if (mkdtemp(name) != nullptr) folder_ = name;
}

NatsServerProcess::~NatsServerProcess() {
  Kill();
  if (!folder_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
}

bool NatsServerProcess::Start(const std::string& extra, bool empty) {
  if (folder_.empty() || pid_ > 0) return false;
  if (port_ == 0) {
    // Binding a socket and closing it again finds a free port, which later starts reuse.
    const int probe = ListenOnLoopback(port_);
    if (probe < 0) return false;
    close(probe);
  }
  const std::string store = folder_ + "/store";
  std::error_code ignored;
  if (empty) std::filesystem::remove_all(store, ignored);
  std::filesystem::create_directories(store, ignored);
  const std::string conf = folder_ + "/nats.conf";
  {
    // The block closes the file, so its text is written out before the server reads it.
    std::ofstream out(conf, std::ios::trunc);
    out << "listen: 127.0.0.1:" << port_ << "\n"
        << "jetstream {\n  store_dir: \"" << store << "\"\n  max_memory_store: 64MB\n  max_file_store: 1GB\n}\n"
        << extra << "\n";
  }
  const std::string log = folder_ + "/server.log";
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  posix_spawn_file_actions_adddup2(&files, 1, 2);
  const char* argv[] = {"nats-server", "-c", conf.c_str(), nullptr};
  const int spawned = posix_spawnp(&pid_, "nats-server", &files, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&files);
  if (spawned != 0) {
    pid_ = 0;
    return false;
  }
  for (int i = 0; i < 500; ++i) {
    if (Greets(port_)) return true;
    // A server that exits early is reaped here, which ends the wait before the 500 tries are used
    // up.
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = 0;
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  Kill();
  return false;
}

void NatsServerProcess::Kill() {
  if (pid_ <= 0) return;
  // SIGKILL also ends a process that SIGSTOP has stopped, so no Resume is needed first.
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = 0;
  stalled_ = false;
}

void NatsServerProcess::Stall() {
  if (pid_ > 0 && kill(pid_, SIGSTOP) == 0) stalled_ = true;
}

void NatsServerProcess::Resume() {
  if (pid_ > 0 && stalled_ && kill(pid_, SIGCONT) == 0) stalled_ = false;
}

}  // namespace kolvarn::testing
