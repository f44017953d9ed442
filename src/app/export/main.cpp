// kolvarn-export: converts a contest log to Cabrillo or ADIF on standard output.
#include <iostream>
#include <string>
#include <vector>

#include "logfile/export_command.h"
#include "station/journal_match.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> args(argv + 1, argv + argc);
  // The journals beside the log name each QSO's PC.
  return kolvarn::RunExportCommand(args, std::cout, std::cerr, kolvarn::PcsOfFolder);
}
