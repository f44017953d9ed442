// Writes the report pages the browser test draws that a log file alone
// cannot give: a long generated log, the same QSOs as a shared log of three
// PCs with their operators, and the live page that fetches data.json.
// Usage: report_samples DIR
#include <fstream>
#include <iostream>
#include <string>

#include "contest_log_generator.h"
#include "logfile/export_score.h"
#include "report/report_figures.h"
#include "report/report_json.h"
#include "report/report_page.h"
#include "scenario.h"

namespace {

bool Write(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary);
  out << content;
  return static_cast<bool>(out.flush());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: report_samples DIR\n";
    return 2;
  }
  const std::string dir = argv[1];
  const std::string dxcc =
      kolvarn::testing::ReadFileOrEmpty(std::string(KOLVARN_SOURCE_DIR) + "/tests/data/export/DXCC.lst");
  kolvarn::testing::GeneratedLogOptions options;
  options.QsoCount = 4500;
  options.Seed = 7;
  options.DxccList = dxcc;
  const std::string log = kolvarn::testing::GenerateContestLog(options);

  // Two run PCs on the high bands and a multiplier PC on the low ones, an
  // operator per six-hour shift of each.
  kolvarn::ReportSource shared = kolvarn::ReportSourceOfLog(log);
  for (size_t i = 0; i < shared.Qsos.size(); ++i) {
    kolvarn::Qso& q = shared.Qsos[i];
    q.Origin.Station = q.Band <= 3 ? "MULT" : (q.Band == 4 ? "RUN1" : "RUN2");
    q.Origin.Id = i + 1;
  }
  shared.OperatorOf = [](const kolvarn::Qso& q) {
    const int shift = std::stoi(q.Time.substr(0, 2)) / 6;
    static const char* const kOperators[] = {"DL1ABC", "DL2XYZ", "DK3QQ", "DJ4KW"};
    return std::string(kOperators[(shift + (q.Origin.Station == "MULT" ? 2 : 0)) % 4]);
  };
  const kolvarn::ReferenceTables ref = kolvarn::ExportReferenceTables(dxcc);
  const bool ok = Write(dir + "/generated.log", log) && Write(dir + "/DXCC.lst", dxcc) &&
                  Write(dir + "/multi.html", kolvarn::ReportPage(kolvarn::ReportDataJson(shared, ref))) &&
                  Write(dir + "/live.html", kolvarn::LiveReportPage("data.json", 500));
  if (!ok) std::cerr << "report_samples: cannot write into " << dir << "\n";
  return ok ? 0 : 1;
}
