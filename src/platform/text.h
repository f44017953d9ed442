// Small text helpers shared by every layer: character classes of the PC
// keyboard's ASCII range, upper case, padding and right alignment.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kolvarn {

constexpr bool IsDigit(int c) { return c >= '0' && c <= '9'; }
// Upper-case letters only: typed letters are upper-cased before they are tested.
constexpr bool IsLetter(int c) { return c >= 'A' && c <= 'Z'; }
// ASCII's control codes 0-31 and 127, which a terminal would act on.
constexpr bool IsControlCharacter(char c) {
  const auto b = static_cast<uint8_t>(c);
  return b < 0x20 || b == 0x7F;
}

// a-z to A-Z; every other code (national letters too) stays as it is.
constexpr uint8_t ToUpper(uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 'a' + 'A') : c; }
constexpr char ToUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// An operator's call as the settings and the station's status carry it:
// 1 to 12 upper-case letters, digits and '/'.
constexpr bool IsCallText(std::string_view call) {
  if (call.empty() || call.size() > 12) return false;
  for (char c : call) {
    if (!IsLetter(c) && !IsDigit(c) && c != '/') return false;
  }
  return true;
}

// Blanks appended up to width; a longer text stays whole.
inline void PadTo(std::string& text, size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
}
inline std::string Padded(std::string_view text, size_t width) {
  std::string out(text);
  PadTo(out, width);
  return out;
}
// Exactly width characters: cut, or blank padded.
inline std::string Fit(std::string_view text, size_t width) {
  std::string out(text.substr(0, width));
  out.resize(width, ' ');
  return out;
}
// The text without `chars` (blanks unless told) at either end.
constexpr std::string_view Trimmed(std::string_view text, std::string_view chars = " ") {
  const size_t first = text.find_first_not_of(chars);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(chars) - first + 1);
}
// Blanks and tabs, as in a settings file.
inline constexpr std::string_view kBlanksAndTabs = " \t";

// A number right-aligned in width columns, written in full when wider.
inline std::string RightAligned(long value, size_t width) {
  std::string text = std::to_string(value);
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

}  // namespace kolvarn
