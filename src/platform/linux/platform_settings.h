// The machine-level choices a DOS PC kept in its BIOS and set-up: which device
// each COM and LPT port is, the audio device, the code page, how the keyboard
// sends Alt. Read from the
// optional kolvarn.cfg in the current directory, lines "NAME = value", "#"
// comments; unknown names and bad values are ignored (the default stays).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/codepage.h"
#include "platform/linux/hamlib_rig.h"
#include "platform/linux/http_dashboard.h"
#include "platform/linux/keying_ports.h"
#include "platform/serial_counter.h"

namespace kolvarn::linux_platform {

inline constexpr const char* kPlatformSettingsFile = "kolvarn.cfg";

// The station's shared log (several PCs): none unless servers are given.
struct StationSettings {
  std::vector<std::string> servers;  // STATION_SERVERS: nats:// or tls:// URLs
  std::string name;                  // STATION_NAME: this PC in the station
  std::string credentials;           // STATION_CREDENTIALS: a file, owner-only
  std::string ca;                    // STATION_CA: a PEM file of the CAs tls:// servers are trusted by
  bool hub = false;                  // STATION_HUB: this PC starts the server itself
  // SERIALS: whose sequence a QSO's number is drawn from. BAND and STATION
  // share it with the station's other PCs when servers are given.
  SerialRule serials = SerialRule::kPc;
  // ONE_SIGNAL_PER_BAND: the band and mode keys are refused where another PC
  // already runs (for categories with one signal per band).
  bool one_signal_per_band = false;
  bool Enabled() const { return !servers.empty(); }
};

// Why a STATION_CA file cannot be used (it cannot be read, or holds no PEM
// certificate); empty when it can. `certificates` gets how many it holds.
std::string StationCaProblem(const std::string& path, int* certificates = nullptr);

struct PlatformSettings {
  PortPaths ports = DefaultPortPaths();
  std::string audio = "default";  // ALSA PCM name, or "none"
  CodePage code_page = CodePage::k437;
  // The terminal sends Alt+key as the key with its 8th bit set (xterm without
  // metaSendsEscape). Off, a typed national letter is always a letter.
  bool eight_bit_alt = false;
  RigSettings rig;  // RIG_MODEL, RIG_DEVICE, RIG_SPEED; no radio unless a model is given
  // REALTIME: the keying, the sidetone and the keys' reader ask for real-time
  // scheduling (granted to root, CAP_SYS_NICE or an RLIMIT_RTPRIO).
  bool realtime = true;
  StationSettings station;
  // KEYED_TRACE: a file that gets the CW as it is keyed, a line per message;
  // a testing aid, off when not set.
  std::string keyed_trace;
  // DASHBOARD = port serves the live dashboard; DASHBOARD_ADDRESS = the
  // address it listens on, 127.0.0.1 unless the operator names another.
  DashboardSettings dashboard;
  // VOICE_AUDIO: the ALSA PCM that plays and records the SSB messages (the
  // radio's sound card, say plughw:CODEC); "none" sends nothing in SSB.
  std::string voice_audio = "none";
  // VOICE_ENTER: the ZOTA Enter style plays its messages in SSB too.
  bool voice_enter_sends = false;
  // UDP_BROADCAST: where QSO and radio broadcasts go ("192.168.1.255:12060",
  // "127.0.0.1"); none when empty.
  std::vector<std::string> udp_broadcast;
  // OPERATOR: who operates this PC, for the broadcasts and the station's
  // other PCs; empty: the log's own call.
  std::string operator_call;
};

// Parses the file's text; `problems` (when given) gets one line per ignored entry.
PlatformSettings ParsePlatformSettings(std::string_view text, std::vector<std::string>* problems = nullptr);

// Reads kolvarn.cfg from the current directory; defaults when it is absent.
PlatformSettings LoadPlatformSettings(std::vector<std::string>* problems = nullptr);

}  // namespace kolvarn::linux_platform
