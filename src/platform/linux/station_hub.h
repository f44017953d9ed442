// The station's server started by kolvarn itself on the hub PC
// (STATION_HUB = YES): nats-server with JetStream, its configuration and
// store in the contest folder's station-hub/, the shipped per-PC users
// included. It runs as long as this kolvarn does.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>

namespace kolvarn::linux_platform {

class StationHub {
 public:
  // Starts the server; nullptr and why when it cannot (nats-server missing,
  // the folder not writable). `installed_data` is where the shipped
  // station/station-users.conf is looked for ("" for none).
  static std::unique_ptr<StationHub> Start(const std::string& installed_data, std::string& error);
  ~StationHub();  // ends the server: SIGTERM, SIGKILL after two seconds
  StationHub(const StationHub&) = delete;
  StationHub& operator=(const StationHub&) = delete;

 private:
  explicit StationHub(pid_t pid) : pid_(pid) {}
  pid_t pid_;
};

}  // namespace kolvarn::linux_platform
