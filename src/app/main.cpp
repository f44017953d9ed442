// The program entry: builds the Linux platform, runs the logger, puts the
// terminal back and reports how the run ended.
#include <clocale>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "core/main_loop.h"
#include "model/program.h"
#include "platform/linux/linux_platform.h"
#include "platform/linux/system_services.h"

int main() {
  std::setlocale(LC_ALL, "");
  using kolvarn::ProgramExit;
  namespace lp = kolvarn::linux_platform;

  // Before any thread starts, so the sidetone thread runs at the same priority.
  lp::RequestRealTimeScheduling();
  // Entries that were ignored are told after the run, once the terminal is back:
  // a misspelt port line would otherwise leave the default device in use unseen.
  std::vector<std::string> setting_problems;
  const lp::PlatformSettings settings = lp::LoadPlatformSettings(&setting_problems);
  const auto tell_problems = [&setting_problems] {
    for (const std::string& problem : setting_problems) {
      std::fprintf(stderr, "kolvarn: %s\n", problem.c_str());
    }
  };
  std::string error;
  std::unique_ptr<lp::LinuxPlatform> platform = lp::LinuxPlatform::Create(settings, error);
  if (!platform) {
    std::fprintf(stderr, "kolvarn: %s\n", error.c_str());
    tell_problems();
    return 1;
  }
  ProgramExit result;
  try {
    // Destroying the program closes any keying line, which leaves it idle.
    auto program = std::make_unique<kolvarn::Program>(platform->platform());
    result = kolvarn::RunProgram(*program);
  } catch (const ProgramExit& exit) {
    result = exit;  // ended while the program was being put away
  } catch (const std::exception& e) {
    result = ProgramExit{70, std::string("kolvarn: internal error: ") + e.what()};
  }
  platform->RestoreTerminal();
  if (!result.message.empty()) std::fprintf(stderr, "%s\n", result.message.c_str());
  tell_problems();
  return result.code;
}
