/*
 * Turns the text of kolvarn.cfg into a PlatformSettings value, starting from the defaults and
 * letting accepted lines change single fields. Each line is cut at its comment, split at its first
 * equals sign and checked by a small validator for its kind of value. A line that fails is noted
 * rather than ending the parse. The notes become messages only after the last line, because each
 * may quote the value a setting ended up with. The functions share no state between calls, but
 * STATION_CA makes the parse itself read a file.
 */
#include "platform/linux/platform_settings.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "platform/files.h"
#include "platform/linux/udp_datagrams.h"
#include "platform/text.h"

namespace kolvarn::linux_platform {
namespace {

// The cast to unsigned char matters: toupper is undefined for negative values other than EOF,
// which bytes from 0x80 up would be where char is signed.
std::string Upper(std::string_view s) {
  std::string u(s);
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

// A whole decimal number in [low, high], or nothing.
// YES or NO, in any case; nothing for anything else.
std::optional<bool> YesOrNo(std::string_view value) {
  const std::string v = Upper(value);
  if (v == "YES") return true;
  if (v == "NO") return false;
  return std::nullopt;
}

std::optional<int> NumberIn(std::string_view s, int low, int high) {
  // Nine digits at most keep n at 999999999 or below, so the sum cannot overflow a 32-bit int.
  // Leading zeros count towards the nine, and a sign or a blank is refused by the digit check.
  if (s.empty() || s.size() > 9) return std::nullopt;
  int n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  if (n < low || n > high) return std::nullopt;
  return n;
}

bool HasControlCharacter(std::string_view s) {
  for (char c : s) {
    // Compared as unsigned, bytes from 0x80 up pass, so non-ASCII text is allowed. As signed
    // values they would be negative and look smaller than 0x20.
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F) return true;
  }
  return false;
}

// An address a socket can listen on, written as numbers, or localhost: a name
// would need a look-up that could hold up the start.
bool IsListenAddress(std::string_view value) {
  if (value == "localhost") return true;
  // inet_pton needs a terminated string, which a view into a longer line does not give.
  const std::string text(value);
  in_addr v4{};
  in6_addr v6{};
  return inet_pton(AF_INET, text.c_str(), &v4) == 1 || inet_pton(AF_INET6, text.c_str(), &v6) == 1;
}

}  // namespace

namespace {

// The index is shared with PlatformSettings::ports in both ValueOf and the parser, so the order
// here decides which port a name sets.
constexpr const char* kPortNames[6] = {"COM1", "COM2", "COM3", "COM4", "LPT1", "LPT2"};
// Candidates for guessing a misspelt name, not the list of accepted ones: the chain in
// ParsePlatformSettings decides that. A name added here also needs a branch in ValueOf, or a
// message that quotes its value ends blank.
constexpr const char* kOtherNames[] = {"AUDIO",         "CODEPAGE",     "ALT8BIT",
                                       "RIG_MODEL",     "RIG_DEVICE",   "RIG_SPEED",
                                       "STATION_SERVERS", "STATION_NAME", "STATION_CREDENTIALS", "STATION_CA",
                                       "STATION_HUB",   "KEYED_TRACE",  "DASHBOARD",
                                       "DASHBOARD_ADDRESS", "SERIALS",      "VOICE_AUDIO",
                                       "VOICE_ENTER",   "RIG_PTT",       "UDP_BROADCAST", "OPERATOR",
                                       "ONE_SIGNAL_PER_BAND"};

// Destinations split by commas or blanks; empty when any of them is no
// numeric IPv4 address with an optional port.
std::vector<std::string> BroadcastList(std::string_view value) {
  std::vector<std::string> list;
  std::string word;
  // The loop runs one step past the end and sees a comma there, so the last word is closed by the
  // same code as the others. In "a, b" the comma stores a, the blank finds no word and is skipped,
  // and the added comma stores b.
  for (size_t i = 0; i <= value.size(); ++i) {
    const char c = i < value.size() ? value[i] : ',';
    if (c == ',' || c == ' ' || c == '\t') {
      if (word.empty()) continue;
      // One bad destination voids the whole list, so the caller never gets part of what was
      // written.
      if (!ParseUdpDestination(word)) return {};
      list.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  return list;
}

// A server list: comma separated nats:// or tls:// URLs (tls for links beyond
// the LAN). Empty when any of them is no such URL.
std::vector<std::string> ServerList(std::string_view value) {
  std::vector<std::string> servers;
  size_t from = 0;
  for (;;) {
    const size_t comma = value.find(',', from);
    // Without a further comma the length wraps to a huge number, which substr cuts to the rest of
    // the text.
    const std::string url(Trimmed(value.substr(from, comma - from), kBlanksAndTabs));
    const bool scheme = url.starts_with("nats://") || url.starts_with("tls://");
    const size_t host = url.find("://") + 3;
    if (!scheme || url.size() <= host || url.find_first_of(" \t") != std::string::npos) return {};
    servers.push_back(url);
    if (comma == std::string_view::npos) return servers;
    from = comma + 1;
  }
}

// The name becomes one part of the link's subjects, as in kolvarn.say.NAME.TOPIC, where the reader
// takes the name up to the next dot. A dot in the name would shift that split, and '*' and '>' are
// wildcards in NATS, so the allowed set must stay free of them.
bool IsStationName(std::string_view name) {
  if (name.empty() || name.size() > 16) return false;
  for (char c : name) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
}

// What a name is set to now, as the operator would write it.
std::string ValueOf(const std::string& name, const PlatformSettings& s) {
  // Names are compared in capitals, as the parser and NearestName supply them. Settings left empty
  // or at zero are shown in words where a bare value would tell the operator little.
  for (int i = 0; i < 6; ++i) {
    if (name == kPortNames[i]) return s.ports[static_cast<size_t>(i)];
  }
  if (name == "AUDIO") return s.audio;
  if (name == "CODEPAGE") return s.code_page == CodePage::k866 ? "866" : "437";
  if (name == "ALT8BIT") return s.eight_bit_alt ? "YES" : "NO";
  if (name == "RIG_MODEL") return s.rig.model == 0 ? "0 (no radio)" : std::to_string(s.rig.model);
  if (name == "RIG_DEVICE") return s.rig.device.empty() ? "the model's default" : s.rig.device;
  if (name == "RIG_SPEED") return s.rig.speed == 0 ? "the model's default" : std::to_string(s.rig.speed);
  if (name == "STATION_SERVERS") {
    if (s.station.servers.empty()) return "none (this PC logs alone)";
    std::string list;
    for (const std::string& url : s.station.servers) list += (list.empty() ? "" : ",") + url;
    return list;
  }
  if (name == "STATION_NAME") return s.station.name.empty() ? "not set" : s.station.name;
  if (name == "STATION_CREDENTIALS") return s.station.credentials.empty() ? "not set" : s.station.credentials;
  if (name == "STATION_CA") return s.station.ca.empty() ? "not set" : s.station.ca;
  if (name == "STATION_HUB") return s.station.hub ? "YES" : "NO";
  if (name == "SERIALS") {
    return s.station.serials == SerialRule::kStation ? "STATION" : s.station.serials == SerialRule::kBand ? "BAND" : "PC";
  }
  if (name == "KEYED_TRACE") return s.keyed_trace.empty() ? "not set" : s.keyed_trace;
  if (name == "DASHBOARD") return s.dashboard.port == 0 ? "off" : std::to_string(s.dashboard.port);
  if (name == "DASHBOARD_ADDRESS") return s.dashboard.address;
  if (name == "VOICE_AUDIO") return s.voice_audio;
  if (name == "VOICE_ENTER") return s.voice_enter_sends ? "YES" : "NO";
  if (name == "RIG_PTT") return s.rig.ptt ? "YES" : "NO";
  if (name == "UDP_BROADCAST") {
    if (s.udp_broadcast.empty()) return "none";
    std::string list;
    for (const std::string& to : s.udp_broadcast) list += (list.empty() ? "" : ",") + to;
    return list;
  }
  if (name == "OPERATOR") return s.operator_call.empty() ? "the log's own call" : s.operator_call;
  if (name == "ONE_SIGNAL_PER_BAND") return s.station.one_signal_per_band ? "YES" : "NO";
  return {};
}

// Letters that a typist takes for one another: 0 and O, 1 and I or L.
char Alike(char c) {
  if (c == '0') return 'O';
  if (c == '1' || c == 'L') return 'I';
  return c;
}

// How far a name is from a known one: 0 when they differ only by look-alikes,
// 1 for one character wrong, missing or added, 2 for anything further.
int Distance(std::string_view name, std::string_view known) {
  // Equal lengths are compared place by place with look-alikes folded: C0M1 against COM1 gives 0,
  // COM5 against COM1 gives 1. Two swapped letters count as two wrong ones and so as too far.
  if (name.size() == known.size()) {
    int wrong = 0;
    for (size_t i = 0; i < name.size(); ++i) wrong += Alike(name[i]) != Alike(known[i]) ? 1 : 0;
    return wrong < 2 ? wrong : 2;
  }
  const std::string_view longer = name.size() > known.size() ? name : known;
  const std::string_view shorter = name.size() > known.size() ? known : name;
  if (longer.size() != shorter.size() + 1) return 2;
  // Tries dropping each character of the longer name in turn. RIG_SPEED without one E equals
  // RIG_SPED, which gives 1. The match here is exact, so a look-alike on top of a missing
  // character is too far.
  for (size_t skip = 0; skip < longer.size(); ++skip) {
    std::string without(longer);
    without.erase(skip, 1);
    if (without == shorter) return 1;
  }
  return 2;
}

// The known name a misspelt one was most likely meant to be; empty when none is near.
std::string NearestName(const std::string& name) {
  std::string nearest;
  // Starting at 2 with a strict comparison lets only distances 0 and 1 through, and the first of
  // equally near names wins: COM5 is one away from COM1 to COM4 and yields COM1. A correctly spelt
  // name from the lists finds itself at 0.
  int best = 2;
  const auto consider = [&](const char* known) {
    const int d = Distance(name, known);
    if (d < best) {
      best = d;
      nearest = known;
    }
  };
  for (const char* known : kPortNames) consider(known);
  for (const char* known : kOtherNames) consider(known);
  return nearest;
}

}  // namespace

// Returns an empty string when the file can be read and holds at least one certificate marker,
// otherwise the reason as text. Only the opening markers are counted and nothing between them is
// decoded, so a damaged certificate is still counted.
std::string StationCaProblem(const std::string& path, int* certificates) {
  // CA bundles are small; a larger file is no CA file.
  constexpr size_t kLargest = size_t{4} << 20;
  errno = 0;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return Printable(path) + " cannot be read (" + std::strerror(errno) + ")";
  std::string text;
  char buffer[8192];
  size_t got = 0;
  while (text.size() <= kLargest && (got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
  // fread returns 0 both at the end of the file and on an error. Only ferror tells them apart, and
  // it must be asked before fclose ends the stream.
  const bool failed = std::ferror(file) != 0;
  (void)std::fclose(file);
  if (failed) return Printable(path) + " cannot be read";
  int count = 0;
  for (size_t at = text.find("-----BEGIN CERTIFICATE-----"); at != std::string::npos;
       at = text.find("-----BEGIN CERTIFICATE-----", at + 1)) {
    ++count;
  }
  // Written only after a complete pass without a read error, so on the earlier returns the
  // caller's number keeps its old value. A file without markers sets it to 0.
  if (certificates != nullptr) *certificates = count;
  if (count == 0) return Printable(path) + " holds no PEM certificate";
  return {};
}

PlatformSettings ParsePlatformSettings(std::string_view text, std::vector<std::string>* problems) {
  PlatformSettings s;
  // Each ignored line, with the setting it leaves as it was; what that setting
  // ends up as is known only after the last line.
  struct Ignored {
    int line;
    std::string what;
    std::string setting;
  };
  std::vector<Ignored> ignored;
  // Without a setting the message ends after its reason and quotes no value.
  auto problem = [&](int line, const std::string& what, const std::string& setting = {}) {
    ignored.push_back({line, what, setting});
  };
  int number = 0;
  for (const std::string& raw : SplitLines(text)) {
    // Counted before blank and comment lines are skipped, so the number matches what an editor
    // shows.
    ++number;
    std::string_view line = raw;
    // A '#' starts a comment anywhere in the line, so no value can contain one. The trim comes
    // after the cut and also removes the blanks before the '#'.
    if (const size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    line = Trimmed(line, kBlanksAndTabs);
    if (line.empty()) continue;
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
      // The first word is taken as the name that was meant: "COM1 something" without an equals
      // sign leads to COM1, and the message then tells what COM1 is set to.
      const std::string first = Upper(line.substr(0, line.find_first_of(" \t")));
      problem(number, "not NAME = value, ignored", NearestName(first));
      continue;
    }
    const std::string name = Upper(Trimmed(line.substr(0, eq), kBlanksAndTabs));
    // Only the first equals sign splits the line; later ones belong to the value.
    const std::string_view value = Trimmed(line.substr(eq + 1), kBlanksAndTabs);
    // The ends are trimmed by now, so a tab found here stands inside the value, and it counts as a
    // control character.
    if (value.empty() || HasControlCharacter(value)) {
      problem(number, "empty value or control character in " + Printable(name) + ", ignored", NearestName(name));
      continue;
    }
    bool known = false;
    for (size_t i = 0; i < 6; ++i) {
      if (name == kPortNames[i]) {
        s.ports[i] = std::string(value);
        known = true;
      }
    }
    if (known) continue;
    if (name == "AUDIO") {
      s.audio = std::string(value);
    } else if (name == "CODEPAGE") {
      if (value == "437") {
        s.code_page = CodePage::k437;
      } else if (value == "866") {
        s.code_page = CodePage::k866;
      } else {
        problem(number, "CODEPAGE must be 437 or 866, ignored", name);
      }
    } else if (name == "ALT8BIT") {
      // A refused value leaves the field as an earlier line or the default set it. An accepted
      // repeat of a name replaces the earlier one.
      if (const std::optional<bool> yes = YesOrNo(value)) {
        s.eight_bit_alt = *yes;
      } else {
        problem(number, "ALT8BIT must be YES or NO, ignored", name);
      }
    } else if (name == "REALTIME") {
      if (const std::optional<bool> yes = YesOrNo(value)) {
        s.realtime = *yes;
      } else {
        problem(number, "REALTIME must be YES or NO, ignored", name);
      }
    } else if (name == "RIG_MODEL") {
      if (const std::optional<int> model = NumberIn(value, 0, 99999999)) {
        s.rig.model = *model;
      } else {
        problem(number, "RIG_MODEL must be a Hamlib model number (rigctl -l), ignored", name);
      }
    } else if (name == "RIG_KEYER") {
      if (const std::optional<bool> yes = YesOrNo(value)) {
        s.rig.keyer = *yes;
      } else {
        problem(number, "RIG_KEYER must be YES or NO, ignored", name);
      }
    } else if (name == "KEYED_TRACE") {
      s.keyed_trace = std::string(value);
    } else if (name == "RIG_PTT") {
      if (const std::optional<bool> yes = YesOrNo(value)) {
        s.rig.ptt = *yes;
      } else {
        problem(number, "RIG_PTT must be YES or NO, ignored", name);
      }
    } else if (name == "VOICE_AUDIO") {
      s.voice_audio = std::string(value);
    } else if (name == "VOICE_ENTER") {
      if (const std::optional<bool> yes = YesOrNo(value)) {
        s.voice_enter_sends = *yes;
      } else {
        problem(number, "VOICE_ENTER must be YES or NO, ignored", name);
      }
    } else if (name == "RIG_DEVICE") {
      s.rig.device = std::string(value);
    } else if (name == "RIG_SPEED") {
      // Zero stands for the model's default in ValueOf but lies below this range, so it is reached
      // by leaving the setting out, not by writing 0.
      if (const std::optional<int> speed = NumberIn(value, 300, 4000000)) {
        s.rig.speed = *speed;
      } else {
        problem(number, "RIG_SPEED must be a serial speed in baud, ignored", name);
      }
    } else if (name == "STATION_SERVERS") {
      s.station.servers = ServerList(value);
      if (s.station.servers.empty()) {
        problem(number, "STATION_SERVERS must be nats:// or tls:// URLs separated by commas, ignored", name);
      }
    } else if (name == "STATION_NAME") {
      if (IsStationName(value)) {
        s.station.name = std::string(value);
      } else {
        problem(number, "STATION_NAME must be 1 to 16 letters, digits, '-' or '_', ignored", name);
      }
    } else if (name == "STATION_CREDENTIALS") {
      s.station.credentials = std::string(value);
    } else if (name == "STATION_CA") {
      // Kept even when it cannot be read now: the link tries it again at each
      // connect, so a file put right while the program runs is taken.
      s.station.ca = std::string(value);
      // The value has been stored already, so this is a warning and not a refusal, and no setting
      // is passed to be quoted.
      if (const std::string why = StationCaProblem(s.station.ca); !why.empty()) {
        problem(number, "STATION_CA " + why + ": no tls:// server can be trusted until it is put right");
      }
    } else if (name == "STATION_HUB") {
      if (const std::optional<bool> yes = YesOrNo(value)) {
        s.station.hub = *yes;
      } else {
        problem(number, "STATION_HUB must be YES or NO, ignored", name);
      }
    } else if (name == "SERIALS") {
      const std::string rule = Upper(value);
      if (rule == "PC") {
        s.station.serials = SerialRule::kPc;
      } else if (rule == "BAND") {
        s.station.serials = SerialRule::kBand;
      } else if (rule == "STATION") {
        s.station.serials = SerialRule::kStation;
      } else {
        problem(number, "SERIALS must be PC, BAND or STATION, ignored", name);
      }
    } else if (name == "DASHBOARD") {
      // The range starts at 1, so a written 0 is reported as an error. Off is stored as port 0,
      // but the operator has to write it as OFF or NO.
      if (const std::optional<int> port = NumberIn(value, 1, 65535)) {
        s.dashboard.port = *port;
      } else if (Upper(value) == "OFF" || Upper(value) == "NO") {
        s.dashboard.port = 0;
      } else {
        problem(number, "DASHBOARD must be a TCP port number (1-65535) or OFF, ignored", name);
      }
    } else if (name == "DASHBOARD_ADDRESS") {
      if (IsListenAddress(value)) {
        s.dashboard.address = std::string(value);
      } else {
        problem(number, "DASHBOARD_ADDRESS must be an IPv4 or IPv6 address, ignored", name);
      }
    } else if (name == "UDP_BROADCAST") {
      s.udp_broadcast = BroadcastList(value);
      if (s.udp_broadcast.empty()) {
        problem(number, "UDP_BROADCAST must be IPv4 addresses, each with an optional :port, ignored", name);
      }
    } else if (name == "OPERATOR") {
      // Checked and stored in capitals, so a call typed in small letters is accepted.
      if (IsCallText(Upper(value))) {
        s.operator_call = Upper(value);
      } else {
        problem(number, "OPERATOR must be a call of 1 to 12 letters, digits or '/', ignored", name);
      }
    } else if (name == "ONE_SIGNAL_PER_BAND") {
      if (const std::optional<bool> yes = YesOrNo(value)) {
        s.station.one_signal_per_band = *yes;
      } else {
        problem(number, "ONE_SIGNAL_PER_BAND must be YES or NO, ignored", name);
      }
    } else if (name == "OPERATORS") {
      // The station's operators, for the Cabrillo file: kolvarn-export reads and checks them.
    } else {
      // The name comes straight from the file and has not been checked for control characters,
      // hence Printable.
      problem(number, "unknown name " + Printable(name) + ", ignored", NearestName(name));
    }
  }
  // Without a list to fill, ignored lines leave no trace and the settings come out the same.
  if (problems) {
    for (const Ignored& i : ignored) {
      std::string told = "kolvarn.cfg line " + std::to_string(i.line) + ": " + i.what;
      if (!i.setting.empty()) told += "; " + i.setting + " is " + Printable(ValueOf(i.setting, s));
      problems->push_back(told);
    }
  }
  return s;
}

PlatformSettings LoadPlatformSettings(std::vector<std::string>* problems) {
  const std::optional<std::string> text = ReadWholeFile(kPlatformSettingsFile);
  // When no text comes back from the file, the result is the plain defaults and nothing is added
  // to problems, so the caller cannot tell this from an empty file.
  return text ? ParsePlatformSettings(*text, problems) : PlatformSettings{};
}

}  // namespace kolvarn::linux_platform
