// The kolvarn-export command line: reads a contest log and writes it to `out`
// as Cabrillo or ADIF. Returns the exit status (0 done, 1 a file could not be
// read or written, 2 a bad command line).
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "platform/codepage.h"

namespace kolvarn {

inline constexpr int kExportOk = 0;
inline constexpr int kExportFileError = 1;
inline constexpr int kExportUsageError = 2;

// The code page the logger showed for the contest folder dir: CODEPAGE of its
// kolvarn.cfg, 437 without one.
CodePage CodePageOfFolder(const std::string& dir);

// args: the arguments after the program name.
int RunExportCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace kolvarn
