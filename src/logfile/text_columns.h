// Building the fixed-column lines of the log file and of the exported files.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kolvarn {

// Every line the program writes to a file ends so, whatever the platform.
inline constexpr std::string_view kCrLf = "\r\n";

// Appends text and blanks up to width; a longer text is kept whole.
inline void AppendPadded(std::string& out, std::string_view text, size_t width) {
  out += text;
  if (text.size() < width) out.append(width - text.size(), ' ');
}

}  // namespace kolvarn
