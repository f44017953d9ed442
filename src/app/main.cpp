// The program entry: reads the command line, builds the Linux platform, runs
// the logger, puts the terminal back and reports how the run ended.
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/start_check.h"
#include "core/main_loop.h"
#include "display/live_dashboard.h"
#include "model/program.h"
#include "platform/files.h"
#include "platform/folder_lock.h"
#include "platform/linux/installed_data.h"
#include "platform/linux/linux_platform.h"
#include "platform/linux/system_services.h"
#include "platform/linux/terminal.h"
#include "report/report_page.h"

namespace {

constexpr const char* kUsage =
    "Usage: kolvarn [-C DIR]\n"
    "The KOLVARN DX CONTEST logger, full screen in an 80 x 25 terminal.\n"
    "It works in the contest folder: the current directory, or DIR.\n"
    "\n"
    "Options:\n"
    "  -C DIR         use DIR as the contest folder (log, MOLV.ini, data files)\n"
    "  --check        look at what a start here would meet (settings, data\n"
    "                 files, the log, the keying port, the sound device and the\n"
    "                 radio), print what was found and exit\n"
    "  -h, --help     show this text and exit\n"
    "  -V, --version  show the version and exit\n"
    "\n"
    "A folder without Texts.lst, DXCC.lst or Stns.dta gets the installed\n"
    "defaults copied in. See kolvarn(1).\n";

constexpr int kUsageError = 2;

// Messages may quote file content or names; none reaches the terminal as a
// control sequence.
void Tell(const std::string& message) {
  (void)std::fprintf(stderr, "%s\n", kolvarn::Printable(message, true).c_str());
}

int UsageError(const std::string& message) {
  Tell("kolvarn: " + message + "\nTry 'kolvarn --help' for more information.");
  return kUsageError;
}

}  // namespace

int main(int argc, char** argv) {
  std::string folder;
  bool check = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      (void)std::fputs(kUsage, stdout);
      return 0;
    }
    if (arg == "--version" || arg == "-V") {
      std::printf("kolvarn %s\n", KOLVARN_VERSION);
      return 0;
    }
    if (arg == "--check") {
      check = true;
      continue;
    }
    if (arg.starts_with("-C")) {
      if (arg.size() > 2) {
        folder = std::string(arg.substr(2));
      } else if (i + 1 < argc) {
        folder = argv[++i];
      } else {
        return UsageError("option -C needs a folder");
      }
      if (folder.empty()) return UsageError("option -C needs a folder");
      continue;
    }
    if (arg.starts_with("-")) return UsageError("unknown option " + std::string(arg));
    return UsageError("unexpected argument " + std::string(arg) + " (a contest folder is given with -C)");
  }
  // Every file the program uses is named relative to the contest folder.
  if (!folder.empty() && ::chdir(folder.c_str()) != 0) {
    Tell("kolvarn: cannot use " + folder + " as the contest folder: " + std::strerror(errno));
    return kUsageError;
  }

  (void)std::setlocale(LC_ALL, "");  // an unknown locale leaves "C", which still runs
  using kolvarn::ProgramExit;
  namespace lp = kolvarn::linux_platform;

  if (check) {
    (void)std::fflush(stdout);
    return kolvarn::RunStartCheck(stdout);
  }

  // Without a terminal nothing runs, so nothing in the folder is touched.
  std::string error;
  if (!lp::HasTerminal(error)) {
    Tell("kolvarn: " + error);
    return 1;
  }
  // Before anything else in the folder, so that a second program there touches nothing.
  const std::unique_ptr<kolvarn::FolderLock> lock = kolvarn::FolderLock::Take(".", error);
  if (!lock) {
    Tell("kolvarn: " + error);
    return 1;
  }

  // What the operator should know but that must not stop the run is told at
  // the start, on the screen, and again after the run on the terminal: a
  // misspelt port line would otherwise leave the default device in use
  // unseen, and a sound device that failed to open would pass for a quiet one.
  std::vector<std::string> notices;
  if (std::string locale = lp::LocaleProblem(); !locale.empty()) notices.push_back(std::move(locale));
  if (const std::string defaults = lp::InstalledDataDir(); !defaults.empty()) {
    for (std::string& copied : lp::CopyMissingDefaults(defaults, ".")) notices.push_back(std::move(copied));
  }
  const auto tell_notices = [&notices] {
    for (const std::string& notice : notices) Tell("kolvarn: " + notice);
  };
  lp::PlatformSettings settings;
  try {
    settings = lp::LoadPlatformSettings(&notices);
  } catch (const ProgramExit& refused) {  // not a file, or far too large
    Tell(refused.message);
    tell_notices();
    return refused.code;
  }
  // Before the platform's threads start: the sidetone's writer takes real time
  // as it starts; the main thread takes it only while it times the keying.
  if (settings.realtime) lp::AllowRealTimeScheduling();
  std::unique_ptr<lp::LinuxPlatform> platform = lp::LinuxPlatform::Create(settings, error);
  if (!platform) {
    Tell("kolvarn: " + error);
    tell_notices();
    return 1;
  }
  // A dashboard that cannot listen (the port taken, the address not this
  // machine's) is told; the logger runs on without it.
  // The served page fetches data.json every few seconds.
  if (!platform->StartDashboard(kolvarn::LiveReportPage("data.json"), error)) notices.push_back(error);
  if (!platform->StationProblem().empty()) notices.push_back(platform->StationProblem());
  if (!platform->HubProblem().empty()) notices.push_back(platform->HubProblem());
  const std::string sound_at_start = platform->SoundProblem();
  if (!sound_at_start.empty()) notices.push_back(sound_at_start);
  if (std::string voice = platform->VoiceProblem(); !voice.empty()) notices.push_back(std::move(voice));
  if (!platform->BroadcastProblem().empty()) notices.push_back(platform->BroadcastProblem());
  ProgramExit result;
  try {
    // Destroying the program closes any keying line, which leaves it idle.
    auto program = std::make_unique<kolvarn::Program>(platform->platform());
    program->start_notices = notices;
    program->dashboard.page = settings.code_page;
    program->sender.TraceFile = settings.keyed_trace;
    program->serials.rule = settings.station.serials;
    program->serials.station = settings.station.name;
    program->roster.OneSignalPerBand = settings.station.one_signal_per_band;
    result = kolvarn::RunProgram(*program);
  } catch (const ProgramExit& exit) {
    result = exit;  // ended while the program was being put away
  } catch (const std::exception& e) {
    result = ProgramExit{70, std::string("kolvarn: internal error: ") + e.what()};
  }
  platform->RestoreTerminal();
  if (!result.message.empty()) Tell(result.message);
  // A device lost during the run is news too.
  if (const std::string sound = platform->SoundProblem(); !sound.empty() && sound != sound_at_start) {
    notices.push_back(sound);
  }
  tell_notices();
  return result.code;
}
