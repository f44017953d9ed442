// The production platform on Linux: terminal, ALSA sidetone, monotonic timer,
// UTC clock, memory figure, keying ports, the radio and the station's link.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "platform/linux/alsa_speaker.h"
#include "platform/linux/alsa_voice_player.h"
#include "platform/linux/alsa_voice_recorder.h"
#include "platform/linux/hamlib_rig.h"
#include "platform/linux/http_dashboard.h"
#include "platform/linux/keying_ports.h"
#include "platform/linux/platform_settings.h"
#include "platform/linux/station_hub.h"
#include "platform/linux/station_module.h"
#include "platform/linux/system_services.h"
#include "platform/linux/terminal.h"
#include "platform/linux/udp_datagrams.h"
#include "platform/platform.h"

namespace kolvarn::linux_platform {

class LinuxPlatform {
 public:
  // Takes over the terminal; nullptr and a reason when that is not possible.
  static std::unique_ptr<LinuxPlatform> Create(const PlatformSettings& settings, std::string& error);
  ~LinuxPlatform();
  LinuxPlatform(const LinuxPlatform&) = delete;
  LinuxPlatform& operator=(const LinuxPlatform&) = delete;

  Platform& platform() { return platform_; }
  // Puts the terminal back (also done by the destructor).
  void RestoreTerminal();
  // Why the sidetone and beeps are silent, empty when they sound (or AUDIO = none).
  std::string SoundProblem() const { return speaker_.Problem(); }
  // Why the voice messages cannot play (VOICE_AUDIO does not open), or empty.
  std::string VoiceProblem() const { return voice_player_ ? voice_player_->Check({}) : std::string(); }
  // Why the shared log is off although kolvarn.cfg names servers, or empty.
  const std::string& StationProblem() const { return station_problem_; }
  // Why STATION_HUB's server did not start, empty when it did (or is not asked for).
  const std::string& HubProblem() const { return hub_problem_; }
  // Serves the live dashboard (when the settings give it a port) with this
  // page; false and why when it cannot listen. Without a port: true, nothing served.
  bool StartDashboard(std::string page, std::string& error);
  // Why the UDP broadcasts kolvarn.cfg asks for cannot go out; empty when they can.
  const std::string& BroadcastProblem() const { return broadcast_problem_; }

 private:
  LinuxPlatform(const PlatformSettings& settings, std::unique_ptr<Terminal> terminal,
                std::unique_ptr<TextScreen> screen, std::unique_ptr<StationModule> station);

  std::unique_ptr<TextScreen> screen_;
  std::unique_ptr<Terminal> terminal_;
  TerminalKeyboard keyboard_;
  AlsaSpeaker speaker_;
  MonotonicTimer timer_;
  SystemClock clock_;
  SystemMemory memory_;
  LinuxKeyingPorts ports_;
  HamlibRig rig_;
  DashboardSettings dashboard_settings_;
  std::unique_ptr<HttpDashboard> http_dashboard_;
  // What the system talks to: the server once started, nothing before.
  class DashboardSwitch final : public Dashboard {
   public:
    bool Serving() const override { return to_ != nullptr && to_->Serving(); }
    void Publish(std::shared_ptr<const DashboardView> view) override {
      if (to_ != nullptr) to_->Publish(std::move(view));
    }
    Dashboard* to_ = nullptr;
  } dashboard_;
  // The station's server when this PC is its hub, ended after the link.
  std::unique_ptr<StationHub> hub_;
  std::string hub_problem_;
  // The station's shared log and serial counter; none for a PC that logs alone.
  std::unique_ptr<StationModule> station_;
  std::string station_problem_;
  // Present only when VOICE_AUDIO names a device.
  std::unique_ptr<AlsaVoicePlayer> voice_player_;
  std::unique_ptr<AlsaVoiceRecorder> voice_recorder_;
  std::string broadcast_problem_;
  std::unique_ptr<UdpDatagrams> datagrams_;
  Platform platform_;
};

}  // namespace kolvarn::linux_platform
