// kolvarn-report: writes the HTML report of a contest log on standard output.
#include <iostream>
#include <string>
#include <vector>

#include "report/report_command.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> args(argv + 1, argv + argc);
  return kolvarn::RunReportCommand(args, std::cout, std::cerr);
}
