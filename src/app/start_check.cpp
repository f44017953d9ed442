/*
 * Goes through what a start in the current folder would meet and prints one marked line per
 * finding, counting the problems on the way. RunStartCheck holds the folder's lock throughout,
 * copies missing default data first and then loads the platform settings and the station setup,
 * since the checks after that are steered by those two. The checks share one Report and return
 * nothing, so a problem in one does not keep the next from running; only a lock that cannot be had
 * ends the run early. The problem count alone decides the closing line and the exit value.
 */
#include "app/start_check.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "keyer/morse.h"
#include "logfile/log_format.h"
#include "model/contest_state.h"
#include "model/keyer_types.h"
#include "model/records.h"
#include "model/reference_data.h"
#include "platform/files.h"
#include "platform/folder_lock.h"
#include "platform/station_credentials.h"
#include "platform/linux/alsa_speaker.h"
#include "platform/linux/hamlib_rig.h"
#include "platform/linux/http_dashboard.h"
#include "platform/linux/installed_data.h"
#include "platform/linux/keying_ports.h"
#include "platform/linux/monotonic_clock.h"
#include "platform/linux/platform_settings.h"
#include "platform/linux/station_module.h"
#include "platform/linux/system_services.h"
#include "platform/linux/terminal.h"
#include "platform/linux/udp_datagrams.h"
#include "rules/reference_files.h"
#include "setup/config.h"
#include "setup/setup_screens.h"

namespace kolvarn {
namespace {

namespace lp = linux_platform;

// Collects the outcome of the whole run: a check tells of a failure only by calling Problem, and
// RunStartCheck reads the count at the end. A finding written to the stream directly would not be
// counted.
class Report {
 public:
  // The stream is borrowed: it must outlive the report and is not closed here.
  explicit Report(std::FILE* out) : out_(out) {}
  void Ok(const std::string& text) { Line("ok", text); }
  void Problem(const std::string& text) {
    ++problems_;
    Line("PROBLEM", text);
  }
  int problems() const { return problems_; }

 private:
  // Pads the mark to eight columns, so the texts line up and even PROBLEM, with seven letters,
  // keeps a blank after it. Texts go through Printable here, so callers pass file names and
  // settings as they are.
  void Line(const char* mark, const std::string& text) {
    (void)std::fprintf(out_, "%-8s%s\n", mark, Printable(text, false).c_str());
  }
  std::FILE* out_;
  int problems_ = 0;
};

// A data file as the start reads it; a refusal (a FIFO, far too large) is a
// problem and counts as absent.
std::optional<std::string> Read(Report& report, const std::string& name) {
  try {
    return ReadWholeFile(name);
  } catch (const FileRefused& refused) {
    report.Problem(name + ": " + refused.reason);
    return std::nullopt;
  }
}

// Parses each file into local tables that are dropped on return, so the numbers reported are what
// the parsers took in, not the lines in the file.
void CheckDataFiles(Report& report) {
  if (const std::optional<std::string> texts = Read(report, "Texts.lst")) {
    CwMessages messages;
    ParseCwMessages(*texts, messages);
    int stored = 0;
    // Slots are counted from 1 to 14, and only those that got a text count; index 0 is left out.
    for (int k = 1; k <= 14; ++k) stored += messages.Slot[static_cast<size_t>(k)].empty() ? 0 : 1;
    report.Ok("Texts.lst: " + std::to_string(stored) + " of 14 CW messages");
  } else if (!FileExists("Texts.lst")) {
    // Read also comes back empty for a refused file, which it has reported itself, so this line is
    // kept for a file that is not there.
    report.Problem("Texts.lst is not found: no CW messages (a start asks to go on without them)");
  }
  if (const std::optional<std::string> dxcc = Read(report, "DXCC.lst")) {
    ReferenceTables ref;
    FillDxccTable(ref, dxcc);
    // A file that can be read but yields no entity is as much a problem as a missing one, because
    // points and multipliers depend on the table.
    if (ref.DxccCount() > 0) {
      report.Ok("DXCC.lst: " + std::to_string(ref.DxccCount()) + " DXCC entities");
    } else {
      report.Problem("DXCC.lst holds no entity: no QSO points or multipliers");
    }
  } else if (!FileExists("DXCC.lst")) {
    report.Problem("DXCC.lst is not found: no QSO points or multipliers (a start asks to go on without it)");
  }
  if (const std::optional<std::string> stations = Read(report, "Stns.dta")) {
    ContestState contest;
    lp::SystemMemory memory;
    for (const std::string& line : SplitLines(*stations)) AddKnownStations(contest, memory, line);
    report.Ok("Stns.dta: " + std::to_string(contest.WorkedTable.size()) + " known calls");
  } else if (!FileExists("Stns.dta")) {
    // Unlike the two files before it, this one is optional: its absence is told as ok and does not
    // change the exit value.
    report.Ok("no Stns.dta: no call is marked as known");
  }
}

// Needs a filled setup, because the log's path is derived from it. The tests run from the path
// itself to existence, permission and content, and the first that settles the matter ends the
// check.
void CheckLog(Report& report, const StationSetup& setup) {
  const std::string log = LogFilePath(setup);
  if (const std::string problem = LogFileProblem(log); !problem.empty()) {
    report.Problem("the log " + log + " cannot be used: " + problem);
    return;
  }
  if (!FileExists(log)) {
    report.Ok("the log " + log + " is not there yet: a start begins it");
    return;
  }
  // Asked only after the file is known to exist, since access fails for an absent file too and a
  // log not yet begun would be told as unreadable.
  if (::access(log.c_str(), R_OK) != 0) {
    report.Problem("the log " + log + " cannot be read");
    return;
  }
  const std::optional<std::string> content = Read(report, log);
  // No else is needed for a refused log: Read has already reported it.
  if (content) {
    report.Ok("the log " + log + ": " + std::to_string(SplitLines(*content).size()) +
              " lines, carried over by a start");
  }
}

// The keying port as the start opens it: only the one MOLV.ini chooses (a
// port opened is a line that may move).
void CheckKeyingPort(Report& report, const StationSetup& setup, bool have_setup,
                     const lp::PlatformSettings& settings) {
  // Without a setup there is no port number to go by, so only the devices behind the port names
  // are listed.
  if (!have_setup) {
    report.Ok("no port opened: MOLV.ini does not choose one yet (COM1 is " + settings.ports[0] +
              ", COM2 " + settings.ports[1] + ", LPT1 " + settings.ports[4] + ")");
    return;
  }
  // Ports 1 to 6 can be opened; any other number, or a logging mode other than operating, means
  // that nothing is keyed.
  if (setup.LoggingMode != kOperating || setup.CwPort < 1 || setup.CwPort > 6) {
    report.Ok("CW port NONE: nothing is keyed");
    return;
  }
  // Port numbers start at 1 and both tables at 0: CwPort 5 takes the text at index 4 and the
  // device ports[4], which is LPT1. The first character of the text is dropped here; the station
  // line in RunStartCheck keeps it, as it adds no blank after "CW port".
  const std::string name(kCwPortTexts[setup.CwPort - 1].substr(1));
  lp::LinuxKeyingPorts ports(settings.ports);
  std::string error;
  // This pointer is the line's only owner, so the line is given up when the function returns,
  // before the sound and radio checks begin.
  std::unique_ptr<KeyingLine> line = ports.Open(setup.CwPort, error);
  if (line) {
    report.Ok("CW port " + name + " (" + settings.ports[setup.CwPort - 1] + ") opened and closed, key up");
  } else {
    report.Problem(error);
  }
}

void CheckSound(Report& report, const lp::PlatformSettings& settings) {
  if (settings.audio == "none") {
    report.Ok("AUDIO = none: no sidetone");
    return;
  }
  // The device is opened by constructing the speaker; failure shows only in Problem, where an
  // empty text means it opened.
  const lp::AlsaSpeaker speaker(settings.audio);
  if (const std::string problem = speaker.Problem(); !problem.empty()) {
    report.Problem(problem);
  } else {
    report.Ok("sound device AUDIO = " + settings.audio + " opened");
  }
}

// Puts commas between the items only: "a" and "b" give "a,b", and an empty list gives an empty
// text.
std::string Joined(const std::vector<std::string>& items) {
  std::string list;
  for (const std::string& item : items) list += (list.empty() ? "" : ",") + item;
  return list;
}

// The settings of a station of several PCs: the servers, this PC's name, its
// credentials (read as the link reads them), the module that links them and
// the numbers' rule. A PC logging alone is told which of them do nothing.
void CheckStationLink(Report& report, const lp::PlatformSettings& settings) {
  const lp::StationSettings& st = settings.station;
  const char* const serials = st.serials == SerialRule::kStation ? "STATION (one sequence for the station)"
                              : st.serials == SerialRule::kBand  ? "BAND (one sequence per band for the station)"
                                                                 : "PC (this PC counts its own QSOs)";
  if (!st.Enabled()) {
    report.Ok("no STATION_SERVERS: this PC logs alone");
    // Pairs each setting's "has been set" test with its name. SERIALS and the two switches are
    // judged by value, so SERIALS left at the PC rule is not mentioned.
    for (const auto& [set, name] : {std::pair{!st.name.empty(), "STATION_NAME"},
                                    std::pair{!st.credentials.empty(), "STATION_CREDENTIALS"},
                                    std::pair{!st.ca.empty(), "STATION_CA"},
                                    std::pair{st.hub, "STATION_HUB"},
                                    std::pair{st.serials != SerialRule::kPc, "SERIALS"},
                                    std::pair{st.one_signal_per_band, "ONE_SIGNAL_PER_BAND"}}) {
      if (set) report.Ok(std::string(name) + ": no effect while STATION_SERVERS is not set");
    }
    return;
  }
  if (st.name.empty()) {
    report.Problem("STATION_SERVERS is set but STATION_NAME is not: name this PC in kolvarn.cfg");
  } else {
    report.Ok("station PC " + st.name + " on " + Joined(st.servers) + ", SERIALS = " + serials);
  }
  // Checked whether or not the name is set, so that one run shows both problems.
  if (const std::string missing = lp::StationModule::Missing(); !missing.empty()) report.Problem(missing);
  if (st.credentials.empty()) {
    report.Ok("no STATION_CREDENTIALS: the servers must take PCs without a user");
  } else {
    std::string error;
    // Only the user's name is printed. An empty user means the file holds a token, and just that
    // fact is told.
    if (const std::optional<StationCredentials> c = ReadStationCredentials(st.credentials, error)) {
      report.Ok("STATION_CREDENTIALS " + st.credentials + ": owner-only, " +
                (c->user.empty() ? std::string("a token") : "user " + c->user));
    } else {
      report.Problem(error);
    }
  }
  // A CA file that cannot be used is among the settings' problems already.
  bool tls = false;
  for (const std::string& url : st.servers) tls = tls || url.starts_with("tls://");
  int certificates = 0;
  // The call also fills in the certificate count, which the next line prints; it is skipped when
  // no CA file is named.
  if (!st.ca.empty() && lp::StationCaProblem(st.ca, &certificates).empty()) {
    report.Ok("STATION_CA = " + st.ca + ": " + std::to_string(certificates) + " certificate" +
              (certificates == 1 ? "" : "s") + " that tls:// servers are trusted by");
  } else if (st.ca.empty() && tls) {
    report.Ok("no STATION_CA: a tls:// server needs a certificate this system trusts");
  }
  if (st.hub) report.Ok("STATION_HUB = YES: this PC starts nats-server, its files in station-hub/");
  report.Ok(st.one_signal_per_band ? "ONE_SIGNAL_PER_BAND = YES: a band or mode key is refused where another PC runs"
                                   : "ONE_SIGNAL_PER_BAND = NO: another PC running on the band is only told");
}

// What goes to the station's other tools and people, and the testing aids.
void CheckBroadcastsAndAids(Report& report, const lp::PlatformSettings& settings) {
  report.Ok(settings.operator_call.empty() ? std::string("no OPERATOR: the log's own call is told as the operator")
                                           : "OPERATOR = " + settings.operator_call);
  if (settings.udp_broadcast.empty()) {
    report.Ok("no UDP_BROADCAST: no QSO or radio broadcasts");
  } else {
    std::string error;
    // The constructor reports through error, so an empty error is the sign that the socket was
    // opened.
    const lp::UdpDatagrams socket(settings.udp_broadcast, error);
    if (error.empty()) {
      report.Ok("UDP_BROADCAST: QSOs and the radio go to " + Joined(settings.udp_broadcast) + " (socket opened)");
    } else {
      report.Problem("UDP_BROADCAST: " + error);
    }
  }
  // Port 0 stands for a dashboard that is switched off, so nothing is started.
  if (settings.dashboard.port == 0) {
    report.Ok("no DASHBOARD: no live dashboard");
  } else {
    // Lives only in this block: the port is tried by really starting the dashboard, which is
    // destroyed before the next finding.
    lp::HttpDashboard dashboard(settings.dashboard, std::string());
    std::string error;
    if (dashboard.Start(error)) {
      report.Ok("DASHBOARD = " + std::to_string(settings.dashboard.port) + " on " + settings.dashboard.address +
                ": the live dashboard's port can be had");
    } else {
      report.Problem("DASHBOARD: " + error);
    }
  }
  report.Ok(settings.voice_audio == "none"
                ? std::string("VOICE_AUDIO = none: nothing is sent in SSB")
                : "VOICE_AUDIO = " + settings.voice_audio + ": SSB messages are played and recorded there; VOICE_ENTER = " +
                      (settings.voice_enter_sends ? "YES" : "NO"));
  if (!settings.keyed_trace.empty()) {
    report.Ok("KEYED_TRACE = " + settings.keyed_trace + ": every message keyed is written there (a testing aid)");
  }
}

// Gives kHz with one decimal, cut off and not rounded: 14025350 Hz is 14025 whole kHz with 350 Hz
// left, 350 / 100 is 3, and the text is "14025.3 kHz".
std::string Frequency(uint64_t hz) {
  return std::to_string(hz / 1000) + "." + std::to_string(hz % 1000 / 100) + " kHz";
}

void CheckRadio(Report& report, const lp::PlatformSettings& settings) {
  // Model 0 means no radio is configured, which is a valid setup and not a problem.
  if (settings.rig.model == 0) {
    report.Ok("no radio (RIG_MODEL is not set): band and mode are set by hand");
    return;
  }
  const std::string radio = "radio RIG_MODEL = " + std::to_string(settings.rig.model) +
                            (settings.rig.device.empty() ? std::string() : " at " + settings.rig.device);
  lp::HamlibRig rig(settings.rig);
  // Taken before the request, so that the reading asked for on the next line counts as asked since
  // then. Taken afterwards, the wait could pass over that very reading. Times are in microseconds,
  // which makes the limit five seconds.
  const uint64_t since = lp::MonotonicUs();
  rig.RequestReading();
  (void)rig.AwaitReadingAskedSince(since, since + 5'000'000);
  // The result of the wait is ignored because the state of the latest reading tells all three
  // cases apart: an answer, a fault, or nothing usable in time, which falls to the default.
  const RigReading reading = rig.Latest();
  switch (reading.state) {
    case RigReading::State::kOk: report.Ok(radio + " answers: " + Frequency(reading.frequency_hz)); break;
    case RigReading::State::kFault: report.Problem(radio + ": " + reading.fault); break;
    default: report.Problem(radio + " did not answer within 5 seconds"); break;
  }
}

}  // namespace

int RunStartCheck(std::FILE* out) {
  Report report(out);
  // With a null buffer getcwd allocates the text itself, so it has to be freed here. If it fails,
  // only the heading is left out.
  if (char* here = ::getcwd(nullptr, 0)) {
    (void)std::fprintf(out, "kolvarn --check in %s\n", Printable(here).c_str());
    std::free(here);
  }
  std::string error;
  // Held until the function returns, so the copying and the opening of devices below all happen
  // under the lock. Without it the run stops before anything in the folder is touched.
  const std::unique_ptr<FolderLock> lock = FolderLock::Take(".", error);
  if (!lock) {
    report.Problem(error);
    (void)std::fprintf(out, "kolvarn --check: stopped; nothing else was looked at\n");
    return 1;
  }
  // Copying comes before CheckDataFiles, so files just put in place are found there and not
  // reported as missing.
  if (const std::string defaults = lp::InstalledDataDir(); !defaults.empty()) {
    for (const std::string& copied : lp::CopyMissingDefaults(defaults, ".")) {
      // The copy step returns messages, not file names; one that begins with "cannot" is a
      // failure, and the rest tell of copied files.
      if (copied.rfind("cannot", 0) == 0) {
        report.Problem(copied);
      } else {
        report.Ok(copied);
      }
    }
  }
  if (const std::string locale = lp::LocaleProblem(); !locale.empty()) report.Problem(locale);

  lp::PlatformSettings settings;
  std::vector<std::string> ignored;
  try {
    // If the file is refused, the assignment does not take place: settings keeps its initial
    // values and the later checks run with those.
    settings = lp::LoadPlatformSettings(&ignored);
    report.Ok(FileExists(lp::kPlatformSettingsFile) ? "kolvarn.cfg read"
                                                    : "no kolvarn.cfg: the built-in devices are used");
  } catch (const FileRefused& refused) {
    report.Problem(std::string(lp::kPlatformSettingsFile) + ": " + refused.reason);
  }
  // Each entry the loader puts in this list counts as a problem of its own, so a single bad
  // setting is enough for exit value 1.
  for (const std::string& line : ignored) report.Problem(line);

  StationSetup setup;
  int score = 0;
  bool have_setup = false;
  try {
    ReadConfiguration(setup, score);
    // An own call is what makes a setup count as present. When reading throws, this line is not
    // reached and the flag stays false, so a half-filled setup is not used for the log or the
    // port.
    have_setup = !setup.OwnCall.empty();
  } catch (const FileRefused& refused) {
    report.Problem(std::string(kConfigFileName) + ": " + refused.reason);
  }
  if (have_setup) {
    // Both table indexes are kept in range whatever the file held: a CwPort of 3 takes entry 2,
    // while 0 or 9 falls back to entry 6, the last one used here.
    report.Ok(std::string(kConfigFileName) + ": station " + setup.OwnCall + "," +
              std::string(kLoggingModeTexts[setup.LoggingMode == kWritelog ? 1 : 0]) + ", CW port" +
              std::string(kCwPortTexts[setup.CwPort >= 1 && setup.CwPort <= 7 ? setup.CwPort - 1 : 6]));
  } else {
    report.Ok(std::string("no station in ") + kConfigFileName + " yet: the setup screens ask for it");
  }
  CheckDataFiles(report);
  // Skipped without a station, as the log's path cannot be worked out; the port check still runs,
  // because it has its own line for that case.
  if (have_setup) CheckLog(report, setup);
  CheckKeyingPort(report, setup, have_setup, settings);
  CheckSound(report, settings);
  CheckRadio(report, settings);
  CheckStationLink(report, settings);
  CheckBroadcastsAndAids(report, settings);
  if (report.problems() == 0) {
    (void)std::fprintf(out, "kolvarn --check: no problems found\n");
    return 0;
  }
  (void)std::fprintf(out, "kolvarn --check: %d problem%s found\n", report.problems(),
                     report.problems() == 1 ? "" : "s");
  return 1;
}

}  // namespace kolvarn
