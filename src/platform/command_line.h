// What the command-line tools beside the logger (kolvarn-export,
// kolvarn-report) share: how they refuse their arguments and how they read
// the files named on the command line.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace kolvarn {

// The exit code of a command line that cannot be used.
inline constexpr int kUsageExit = 2;

// Writes "PROGRAM: MESSAGE" and where help is found; returns kUsageExit. The
// message may quote arguments: it goes through Printable.
int UsageError(std::ostream& err, std::string_view program, std::string_view message);

// The whole file, or nothing with the reason it cannot be read in `why`
// (the errno text, or what ReadWholeFile refused).
std::optional<std::string> ReadInput(const std::string& path, std::string& why);

}  // namespace kolvarn
