// Golden files: generated realistic logs exported as Cabrillo and ADIF. Set
// KOLVARN_UPDATE_GOLDEN=1 to rewrite the files after a deliberate change, and
// review the difference before committing it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "contest_log_generator.h"
#include "logfile/export_command.h"
#include "logfile/export_log.h"
#include "scenario.h"

namespace kolvarn {
namespace {

using testing::GeneratedLogOptions;
using testing::GenerateContestLog;
using testing::ReadFileOrEmpty;
using testing::WriteFileBytes;

const std::string kDir = std::string(KOLVARN_SOURCE_DIR) + "/tests/data/export/";

bool Updating() {
  const char* v = std::getenv("KOLVARN_UPDATE_GOLDEN");
  return v != nullptr && *v != '\0' && *v != '0';
}

void ExpectGolden(const std::string& name, const std::string& actual) {
  const std::string path = kDir + name;
  if (Updating()) WriteFileBytes(path, actual);
  const std::string expected = ReadFileOrEmpty(path);
  ASSERT_FALSE(expected.empty()) << path << " is missing";
  if (expected == actual) return;
  // Name the first differing line rather than dumping two big files.
  std::istringstream a(actual), e(expected);
  std::string la, le;
  int line = 1;
  while (std::getline(e, le) && std::getline(a, la) && la == le) ++line;
  ADD_FAILURE() << path << " differs at line " << line << "\nexpected: " << le
                << "\nactual:   " << la;
}

std::string Export(const std::string& format, const std::string& log_path) {
  std::ostringstream out, err;
  EXPECT_EQ(RunExportCommand({format, log_path}, out, err), kExportOk) << err.str();
  EXPECT_EQ(err.str(), "");  // DXCC.lst found, every line read
  return out.str();
}

// The text after `key` up to the line end, or "" without such a line.
std::string ValueAfter(const std::string& text, const std::string& key) {
  const size_t at = text.find(key);
  if (at == std::string::npos) return "";
  const size_t from = at + key.size();
  return text.substr(from, text.find("\r\n", from) - from);
}

struct Fixture {
  const char* name;
  GeneratedLogOptions options;
  const char* settings = nullptr;  // the station's kolvarn.cfg, when it has one
};

// Scored with the DXCC.lst that lies next to the golden logs, as the export finds it.
GeneratedLogOptions Scored(GeneratedLogOptions o) {
  o.DxccList = ReadFileOrEmpty(kDir + "DXCC.lst");
  return o;
}

GeneratedLogOptions ForeignMixed() {
  GeneratedLogOptions o;
  o.QsoCount = 320;
  o.Seed = 8;
  return o;
}

GeneratedLogOptions HomeMultiOp() {
  GeneratedLogOptions o;
  o.OwnCall = "RK3AWL";
  o.Entry = "MOMB";
  o.Name = "Kolvarn Contest Club";
  o.Email = "";
  o.Address = {"Box 17", "Moscow", "Russia"};
  o.QsoCount = 90;
  o.Seed = 11;
  o.HomeStation = true;
  o.SentOblast = "MO";
  o.EndSection = false;
  return o;
}

TEST(ExportGolden, GeneratedLogsExportAsTheGoldenFilesShow) {
  for (const Fixture& f : {Fixture{"DL1ABC", Scored(ForeignMixed())},
                            Fixture{"RK3AWL", Scored(HomeMultiOp()), "OPERATORS = RK3AWL UA3AAA RA3XYZ\r\n"}}) {
    SCOPED_TRACE(f.name);
    const std::string log = GenerateContestLog(f.options);
    std::string log_path = kDir + f.name + ".log";
    // The committed log is what the ADIF parser test reads; keep it the generator's.
    ExpectGolden(std::string(f.name) + ".log", log);
    // A station with settings exports from a contest folder of its own.
    const testing::TempDir folder;
    if (f.settings != nullptr) {
      WriteFileBytes("kolvarn.cfg", f.settings);
      WriteFileBytes("DXCC.lst", ReadFileOrEmpty(kDir + "DXCC.lst"));
      log_path = std::string(f.name) + ".log";
      WriteFileBytes(log_path, log);
    }

    const ExportLog read = ReadExportLog(log);
    ASSERT_EQ(static_cast<int>(read.Qsos.size()), f.options.QsoCount);
    EXPECT_EQ(read.HasEndSection, f.options.EndSection);

    const std::string cabrillo = Export("cabrillo", log_path);
    const std::string adif = Export("adif", log_path);
    ExpectGolden(std::string(f.name) + ".cbr", cabrillo);
    ExpectGolden(std::string(f.name) + ".adi", adif);
    if (f.options.EndSection) {
      // The end section is the one quitting writes: its final score is the claimed one.
      const std::string final_line = ValueAfter(log, "\r\nFINAL SCORE:");
      ASSERT_NE(final_line.find(" = "), std::string::npos) << final_line;
      EXPECT_EQ(final_line.substr(final_line.find(" = ") + 3),
                ValueAfter(cabrillo, "CLAIMED-SCORE: "));
    }

    size_t qso_lines = 0, records = 0;
    for (size_t p = 0; (p = cabrillo.find("\r\nQSO: ", p)) != std::string::npos; ++p) ++qso_lines;
    for (size_t p = 0; (p = adif.find("<EOR>", p)) != std::string::npos; ++p) ++records;
    EXPECT_EQ(static_cast<int>(qso_lines), f.options.QsoCount);
    EXPECT_EQ(static_cast<int>(records), f.options.QsoCount);
  }
}

}  // namespace
}  // namespace kolvarn
