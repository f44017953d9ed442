// The station's link and serial counter over NATS live in a module of their
// own (kolvarn-station.so, linking libnats), loaded only when kolvarn.cfg
// names servers: a PC that logs alone needs neither the module nor libnats.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/linux/platform_settings.h"
#include "platform/serial_counter.h"
#include "platform/station_link.h"

namespace kolvarn::linux_platform {

// What the module makes from the settings. The serial counter only when
// numbers are shared; `error` says why the link was refused (then no link).
struct StationParts {
  std::unique_ptr<StationLink> link;
  std::unique_ptr<SerialCounter> serials;
  std::string error;
};

// The module's one entry point, looked up by this name.
inline constexpr const char* kStationFactoryName = "kolvarn_make_station";
inline constexpr const char* kStationModuleFile = "kolvarn-station.so";
using StationFactory = void (*)(const StationSettings* settings, const std::function<void()>* news, StationParts* parts);

// The loaded module with what it made; the parts end before the module is unloaded.
class StationModule {
 public:
  // Loads the module from beside the program (or where it is installed
  // relative to it) and makes the parts. nullptr with `missing` set when the
  // module or a library it needs cannot be loaded; nullptr with `refused` set
  // when the module turned the settings down.
  static std::unique_ptr<StationModule> Load(const StationSettings& settings, const std::function<void()>& news,
                                             std::string& missing, std::string& refused);
  // Why the module could not be loaded now (as Load's `missing`); empty when it can.
  static std::string Missing();
  ~StationModule();
  StationModule(const StationModule&) = delete;
  StationModule& operator=(const StationModule&) = delete;

  StationLink* link() { return parts_.link.get(); }
  SerialCounter* serials() { return parts_.serials.get(); }

 private:
  StationModule() = default;
  void* handle_ = nullptr;
  StationParts parts_;
};

}  // namespace kolvarn::linux_platform
