#include "platform/linux/linux_platform.h"

#include <algorithm>

#include "platform/linux/signals.h"

namespace kolvarn::linux_platform {

std::unique_ptr<LinuxPlatform> LinuxPlatform::Create(const PlatformSettings& settings, std::string& error) {
  auto screen = std::make_unique<TextScreen>();
  std::unique_ptr<Terminal> terminal = Terminal::Open(*screen, KeyboardSettings{settings.code_page, settings.eight_bit_alt}, error);
  if (!terminal) return nullptr;
  return std::unique_ptr<LinuxPlatform>(new LinuxPlatform(settings, std::move(terminal), std::move(screen)));
}

LinuxPlatform::LinuxPlatform(const PlatformSettings& settings, std::unique_ptr<Terminal> terminal,
                             std::unique_ptr<TextScreen> screen)
    : screen_(std::move(screen)),
      terminal_(std::move(terminal)),
      keyboard_(*terminal_),
      speaker_(settings.audio),
      timer_(terminal_.get()),
      ports_(settings.ports),
      rig_(settings.rig, &WakeMainThread),
      dashboard_settings_(settings.dashboard),
      platform_{*screen_, keyboard_, speaker_, timer_, clock_, memory_, ports_, rig_, dashboard_} {
  const StationSettings& station = settings.station;
  if (station.Enabled() && station.serials != SerialRule::kPc) {
    NatsSerialSettings s;
    s.servers = station.servers;
    s.credentials = station.credentials;
    s.pc = station.name;
    s.replicas = static_cast<int>(std::min<size_t>(station.servers.size(), 3));
    serials_ = std::make_unique<NatsSerialCounter>(std::move(s));
    platform_.serials = serials_.get();
  }
}

LinuxPlatform::~LinuxPlatform() {
  RestoreTerminal();
  dashboard_.to_ = nullptr;
}

bool LinuxPlatform::StartDashboard(std::string page, std::string& error) {
  if (dashboard_settings_.port == 0) return true;
  auto server = std::make_unique<HttpDashboard>(dashboard_settings_, std::move(page));
  if (!server->Start(error)) return false;
  http_dashboard_ = std::move(server);
  dashboard_.to_ = http_dashboard_.get();
  return true;
}

void LinuxPlatform::RestoreTerminal() { terminal_->Restore(); }

}  // namespace kolvarn::linux_platform
