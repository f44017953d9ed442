/*
 * Prepares a station-hub folder under the current directory, starts nats-server there as a child
 * process and ties its life to the StationHub object. Start makes the folder, then the users file,
 * then the configuration that may include it, and only then spawns the server. The destructor
 * stops and reaps the child whose pid Start stored.
 */
#include "platform/linux/station_hub.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

extern char** environ;

namespace kolvarn::linux_platform {

std::unique_ptr<StationHub> StationHub::Start(const std::string& installed_data, std::string& error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path dir = fs::absolute("station-hub", ec);
  fs::create_directories(dir / "store", ec);
  if (ec) {
    error = "STATION_HUB: cannot make " + dir.string() + ": " + ec.message();
    return nullptr;
  }
  const fs::path users = dir / "station-users.conf";
  // An existing users file is kept. A failed copy does not stop the start: the configuration is
  // then written without its include line.
  if (!fs::exists(users) && !installed_data.empty()) {
    fs::copy_file(fs::path(installed_data) / "station" / "station-users.conf", users, ec);
  }
  const fs::path conf = dir / "nats.conf";
  if (!fs::exists(conf)) {
    // Written once: the operator may edit it (a TLS block, another port).
    std::ofstream out(conf);
    out << "# The station's server, started by kolvarn (STATION_HUB = YES).\n"
        << "listen: 0.0.0.0:4222\n"
        << "jetstream {\n  store_dir: \"" << (dir / "store").string() << "\"\n}\n";
    if (fs::exists(users)) out << "include \"station-users.conf\"\n";
    if (!out) {
      error = "STATION_HUB: cannot write " + conf.string();
      return nullptr;
    }
  }
  const std::string log = (dir / "server.log").string();
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  // Standard error joins standard output in server.log, and stdin is /dev/null, so the server
  // stays off the terminal.
  posix_spawn_file_actions_adddup2(&files, 1, 2);
  const std::string conf_path = conf.string();
  const char* argv[] = {"nats-server", "-c", conf_path.c_str(), nullptr};
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, "nats-server", &files, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&files);
  // posix_spawnp returns the error number itself, so strerror gets that and not errno.
  if (spawned != 0) {
    error = std::string("STATION_HUB: cannot start nats-server (apt install nats-server): ") + std::strerror(spawned);
    return nullptr;
  }
  return std::unique_ptr<StationHub>(new StationHub(pid));
}

StationHub::~StationHub() {
  ::kill(pid_, SIGTERM);
  // 200 tries 10 ms apart give the server about two seconds; waitpid also reaps it, leaving no
  // zombie.
  for (int i = 0; i < 200; ++i) {
    if (::waitpid(pid_, nullptr, WNOHANG) == pid_) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, nullptr, 0);
}

}  // namespace kolvarn::linux_platform
