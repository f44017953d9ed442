/*
 * Builds the Linux platform in two stages. Create takes the steps whose order matters: the station
 * hub first, then the shared log's module, then the terminal. The private constructor makes the
 * remaining devices from the settings and ties them into one Platform that refers to them.
 * Station, voice and datagram parts are optional, and their pointers in that Platform are set when
 * the part exists. StartDashboard is a separate, later call that puts a running server behind the
 * dashboard_ object the Platform already refers to.
 */
#include "platform/linux/linux_platform.h"

#include <unistd.h>

#include <array>

#include "platform/linux/installed_data.h"
#include "platform/linux/signals.h"

namespace kolvarn::linux_platform {
namespace {

std::string HostName() {
  // Zero-filled, and gethostname is offered one byte less, so the text ends in a zero even when
  // the name is cut short.
  std::array<char, 256> name{};
  if (gethostname(name.data(), name.size() - 1) != 0) return {};
  return name.data();
}

}  // namespace

std::unique_ptr<LinuxPlatform> LinuxPlatform::Create(const PlatformSettings& settings, std::string& error) {
  // Before the terminal is taken, so that a refusal reads plainly. Without
  // servers in the settings no network code runs at all.
  std::unique_ptr<StationHub> hub;
  std::string hub_problem;
  if (settings.station.Enabled() && settings.station.hub) hub = StationHub::Start(InstalledDataDir(), hub_problem);
  // The shared log's code is loaded only here; a PC without it logs alone.
  std::unique_ptr<StationModule> station;
  std::string station_problem;
  if (settings.station.Enabled()) {
    std::string refused;
    station = StationModule::Load(settings.station, [] { NoteNews(News::kStation); }, station_problem, refused);
    // A reason in refused ends the start; a null module without one lets the PC go on alone, with
    // the text kept for StationProblem().
    if (!station && !refused.empty()) {
      error = refused;
      return nullptr;
    }
  }
  auto screen = std::make_unique<TextScreen>();
  std::unique_ptr<Terminal> terminal = Terminal::Open(*screen, KeyboardSettings{settings.code_page, settings.eight_bit_alt}, error);
  if (!terminal) return nullptr;
  std::unique_ptr<LinuxPlatform> platform(
      new LinuxPlatform(settings, std::move(terminal), std::move(screen), std::move(station)));
  platform->hub_ = std::move(hub);
  platform->hub_problem_ = std::move(hub_problem);
  platform->station_problem_ = std::move(station_problem);
  return platform;
}

// Members are made in the order the class declares them: keyboard_ and timer_ need terminal_, and
// platform_ comes last because it refers to the members before it. Keep that order when adding
// one.
LinuxPlatform::LinuxPlatform(const PlatformSettings& settings, std::unique_ptr<Terminal> terminal,
                             std::unique_ptr<TextScreen> screen, std::unique_ptr<StationModule> station)
    : screen_(std::move(screen)),
      terminal_(std::move(terminal)),
      keyboard_(*terminal_),
      speaker_(settings.audio),
      timer_(terminal_.get()),
      ports_(settings.ports),
      rig_(settings.rig, &WakeMainThread),
      dashboard_settings_(settings.dashboard),
      station_(std::move(station)),
      platform_{*screen_, keyboard_, speaker_, timer_, clock_, memory_, ports_, rig_, dashboard_} {
  if (station_) {
    platform_.station = station_->link();
    platform_.serials = station_->serials();
  }
  if (settings.voice_audio != "none") {
    // The end of a message wakes the main thread's wait, as radio news does.
    voice_player_ = std::make_unique<AlsaVoicePlayer>(settings.voice_audio, [] { NoteNews(News::kVoice); });
    voice_recorder_ = std::make_unique<AlsaVoiceRecorder>(settings.voice_audio);
    platform_.voice = VoiceKeying{voice_player_.get(), voice_recorder_.get(), settings.voice_enter_sends};
  }
  if (!settings.udp_broadcast.empty()) {
    datagrams_ = std::make_unique<UdpDatagrams>(settings.udp_broadcast, broadcast_problem_);
    platform_.datagrams = datagrams_.get();
  }
  platform_.identity.host_name = HostName();
  platform_.identity.operator_call = settings.operator_call;
  platform_.identity.code_page = settings.code_page;
}

LinuxPlatform::~LinuxPlatform() {
  RestoreTerminal();
  // From here a Publish does nothing, before the server goes with the other members.
  dashboard_.to_ = nullptr;
}

bool LinuxPlatform::StartDashboard(std::string page, std::string& error) {
  if (dashboard_settings_.port == 0) return true;
  // Stored once Start has succeeded, so a failed start leaves dashboard_ with nothing to serve.
  auto server = std::make_unique<HttpDashboard>(dashboard_settings_, std::move(page));
  if (!server->Start(error)) return false;
  http_dashboard_ = std::move(server);
  dashboard_.to_ = http_dashboard_.get();
  return true;
}

void LinuxPlatform::RestoreTerminal() { terminal_->Restore(); }

}  // namespace kolvarn::linux_platform
