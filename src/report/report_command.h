// The kolvarn-report command line: reads a contest log and writes its report
// page (HTML, self-contained) to `out`. Returns the exit status (0 done, 1 a
// file could not be read or written, 2 a bad command line).
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace kolvarn {

// args: the arguments after the program name.
int RunReportCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace kolvarn
