#include "platform/linux/station_module.h"

#include <dlfcn.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace kolvarn::linux_platform {
namespace {

// Where the module may be: installed relative to the program, or beside it
// in a build tree. Never the current folder (a contest folder is outside
// input) nor the library search path.
std::vector<std::filesystem::path> ModulePlaces() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  const std::filesystem::path dir = exe.parent_path();
  return {(dir / KOLVARN_MODULE_FROM_BINDIR / kStationModuleFile).lexically_normal(), dir / kStationModuleFile};
}

// The module opened with its entry looked up; nullptr with `missing` set
// when it is not there or cannot be loaded.
void* OpenModule(StationFactory& make, std::string& missing) {
  const std::vector<std::filesystem::path> places = ModulePlaces();
  std::error_code ec;
  const std::filesystem::path* found = nullptr;
  for (const std::filesystem::path& place : places) {
    if (std::filesystem::is_regular_file(place, ec)) {
      found = &place;
      break;
    }
  }
  if (found == nullptr) {
    missing = "shared log off: " + std::string(kStationModuleFile) + " is not installed" +
              (places.empty() ? std::string() : " (looked for " + places.front().string() + ")");
    return nullptr;
  }
  void* handle = ::dlopen(found->c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = ::dlerror();
    missing = "shared log off: " + (why != nullptr ? std::string(why) : "cannot load " + found->string());
    return nullptr;
  }
  // A symbol's address comes back as data; the module's entry is a function.
  make = reinterpret_cast<StationFactory>(::dlsym(handle, kStationFactoryName));
  if (make == nullptr) {
    missing = "shared log off: " + found->string() + " has no " + kStationFactoryName;
    ::dlclose(handle);
    return nullptr;
  }
  return handle;
}

}  // namespace

std::string StationModule::Missing() {
  StationFactory make = nullptr;
  std::string missing;
  if (void* handle = OpenModule(make, missing)) ::dlclose(handle);
  return missing;
}

std::unique_ptr<StationModule> StationModule::Load(const StationSettings& settings, const std::function<void()>& news,
                                                   std::string& missing, std::string& refused) {
  StationFactory make = nullptr;
  void* handle = OpenModule(make, missing);
  if (handle == nullptr) return nullptr;
  std::unique_ptr<StationModule> module(new StationModule());
  module->handle_ = handle;
  make(&settings, &news, &module->parts_);
  if (!module->parts_.link) {
    refused = module->parts_.error;
    return nullptr;
  }
  return module;
}

StationModule::~StationModule() {
  // The parts' code is in the module: they go first.
  parts_.serials.reset();
  parts_.link.reset();
  if (handle_ != nullptr) ::dlclose(handle_);
}

}  // namespace kolvarn::linux_platform
