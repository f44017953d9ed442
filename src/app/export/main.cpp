// kolvarn-export: converts a contest log to Cabrillo or ADIF on standard output.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "logfile/export_command.h"
#include "station/journal_match.h"
#include "station/shared_log.h"

namespace {

std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The journals beside the log: this PC's is the one kolvarn-NAME.jrn there.
kolvarn::QsoPcs PcsFromJournals(const std::string& dir, const std::vector<kolvarn::Qso>& log,
                                const std::vector<int>& lines) {
  std::string own_name;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
    const std::string file = entry.path().filename().string();
    if (file.size() > 12 && file.rfind("kolvarn-", 0) == 0 && file.ends_with(".jrn")) {
      own_name = file.substr(8, file.size() - 12);
    }
  }
  const std::filesystem::path folder(dir);
  const std::string own = own_name.empty() ? "" : FileText(folder / kolvarn::OwnJournalPath(own_name));
  kolvarn::LinePcs found =
      kolvarn::PcsOfLogLines(own_name, own, FileText(folder / kolvarn::kStationCopyPath), log, lines);
  return {std::move(found.Pc), std::move(found.Warnings)};
}

}  // namespace

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> args(argv + 1, argv + argc);
  return kolvarn::RunExportCommand(args, std::cout, std::cerr, PcsFromJournals);
}
