/*
 * Turns the text of kolvarn.cfg into a PlatformSettings that starts out with the defaults. Each
 * line is stripped of its comment, split into name and value, then matched against the port names
 * and after them the other settings. A bad entry adds a message to the caller's list and leaves
 * its field as it was, so parsing never fails as a whole, and the last valid line for a name wins.
 */
#include "platform/linux/platform_settings.h"

#include <cctype>
#include <optional>

#include "platform/files.h"

namespace kolvarn::linux_platform {
namespace {

// The result is a view into the caller's text and must not outlive it.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

std::string Upper(std::string_view s) {
  std::string u(s);
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

// A whole decimal number in [low, high], or nothing.
std::optional<int> NumberIn(std::string_view s, int low, int high) {
  // Nine digits at most keep n below 1000000000, so it cannot overflow an int. Leading zeros count
  // towards the nine, and a sign is refused.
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
    // Unsigned, so that bytes from 0x80 up, such as national letters in a path, are not taken for
    // values below 0x20.
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F) return true;
  }
  return false;
}

}  // namespace

PlatformSettings ParsePlatformSettings(std::string_view text, std::vector<std::string>* problems) {
  PlatformSettings s;
  auto problem = [&](int line, const std::string& what) {
    if (problems) problems->push_back("kolvarn.cfg line " + std::to_string(line) + ": " + what);
  };
  int number = 0;
  for (const std::string& raw : SplitLines(text)) {
    // Counted before blank and comment lines are skipped, so that messages give the line's place
    // in the file.
    ++number;
    std::string_view line = raw;
    // A '#' cuts the line wherever it stands, so no value can contain one.
    if (const size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    line = Trim(line);
    if (line.empty()) continue;
    // Only the first '=' splits: "AUDIO = hw:CARD=1" gives the value "hw:CARD=1".
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
      problem(number, "not NAME = value, ignored");
      continue;
    }
    const std::string name = Upper(Trim(line.substr(0, eq)));
    const std::string_view value = Trim(line.substr(eq + 1));
    if (value.empty() || HasControlCharacter(value)) {
      problem(number, "empty value or control character in " + Printable(name) + ", ignored");
      continue;
    }
    static const char* kPorts[6] = {"COM1", "COM2", "COM3", "COM4", "LPT1", "LPT2"};
    bool known = false;
    for (int i = 0; i < 6; ++i) {
      if (name == kPorts[i]) {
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
        problem(number, "CODEPAGE must be 437 or 866, ignored");
      }
    } else if (name == "ALT8BIT") {
      const std::string v = Upper(value);
      if (v == "YES") {
        s.eight_bit_alt = true;
      } else if (v == "NO") {
        s.eight_bit_alt = false;
      } else {
        problem(number, "ALT8BIT must be YES or NO, ignored");
      }
    } else if (name == "RIG_MODEL") {
      if (const std::optional<int> model = NumberIn(value, 0, 99999999)) {
        s.rig.model = *model;
      } else {
        problem(number, "RIG_MODEL must be a Hamlib model number (rigctl -l), ignored");
      }
    } else if (name == "RIG_DEVICE") {
      s.rig.device = std::string(value);
    } else if (name == "RIG_SPEED") {
      if (const std::optional<int> speed = NumberIn(value, 300, 4000000)) {
        s.rig.speed = *speed;
      } else {
        problem(number, "RIG_SPEED must be a serial speed in baud, ignored");
      }
    } else {
      problem(number, "unknown name " + Printable(name) + ", ignored");
    }
  }
  return s;
}

PlatformSettings LoadPlatformSettings(std::vector<std::string>* problems) {
  const std::optional<std::string> text = ReadWholeFile(kPlatformSettingsFile);
  // Without a text the defaults are returned and nothing is added to problems.
  return text ? ParsePlatformSettings(*text, problems) : PlatformSettings{};
}

}  // namespace kolvarn::linux_platform
