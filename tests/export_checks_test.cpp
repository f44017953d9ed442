// What the export warns about (category against QSOs, dates that do not exist,
// text that is not ASCII) and the text encodings of the files it writes.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "logfile/export_checks.h"
#include "logfile/export_command.h"
#include "logfile/export_log.h"
#include "scenario.h"

namespace kolvarn {
namespace {

using testing::TempDir;
using testing::WriteFileBytes;

struct Qso {
  std::string date;  // "MAR.17.2001"
  std::string band;  // "14", "3.5"
  std::string mode;  // "CW" or "SB"
  std::string call = "LU1EF";
};

// A log as the program writes it: head, then one 74-column line per QSO.
std::string Log(const std::string& entry, const std::vector<Qso>& qsos,
                const std::string& address = "Street 1") {
  std::string out = "<START-OF-HEAD>\r\nContest  : KOLVARN DX CONTEST\r\nStation  : DL1ABC\r\n";
  out += "Entry    : " + entry + "\r\nName     : Hans\r\nE-mail   : hans@example.org\r\n";
  out += "Address  : " + address + "\r\nClub     :\r\nComments :\r\n<END-OF-HEAD>\r\n<START-OF-LOG>\r\n";
  int nr = 1;
  for (const Qso& q : qsos) {
    std::string line = q.date + "  " + q.band;
    // Eleven characters of date, two blanks and the padded band put the mode at column 18, counted
    // from 0, for "7" as well as "3.5".
    line.resize(18, ' ');
    line += q.mode + "  12:00  " + q.call;
    // The call starts at column 29, so it has room for 13 characters; resize would cut a longer
    // one.
    line.resize(42, ' ');
    // The blank after 59 keeps the report three characters wide, so the columns behind it do not
    // move.
    const std::string report = q.mode == "CW" ? "599" : "59 ";
    // Pads to three digits: 1 gives "001" and 10 gives "010". From 100 on the number would be four
    // characters wide and shift the line, so keep the lists shorter than that.
    const std::string sent = std::string(nr > 9 ? 1 : 2, '0') + std::to_string(nr);
    ++nr;
    line.append(report).append(" ").append(sent).append("   ").append(report).append(" 078   LU         5");
    out += line + "\r\n";
  }
  return out;
}

TEST(ExportCategoryWarnings, QsosThatContradictTheEntryAreCounted) {
  const std::string march = "MAR.17.2001";
  struct Case {
    const char* entry;
    std::vector<Qso> qsos;
    std::vector<std::string> said;
  };
  const Case cases[] = {
      {"SOMB-CW", {{march, "14", "CW"}, {march, "7", "SB"}, {march, "3.5", "SB"}},
       {"entry category SOMB-CW is CW only, but 2 QSOs are SSB (the first on line 13)"}},
      {"SOMB-SB-LP", {{march, "14", "SB"}, {march, "14", "CW"}},
       {"entry category SOMB-SB-LP is SSB only, but 1 QSO is CW (the first on line 13)"}},
      {"SOSB-14", {{march, "7", "CW"}, {march, "14", "CW"}, {march, "21", "SB"}},
       {"entry category SOSB-14 is 20M only, but 2 QSOs are on other bands (the first on line 12)"}},
      {"SOMB-CW-LP", {{march, "7", "SB"}, {march, "14", "CW"}},
       {"entry category SOMB-CW-LP is CW only, but 1 QSO is SSB (the first on line 12)"}},
      {"SOSB-1.8", {{march, "1.8", "CW"}, {march, "1.8", "SB"}}, {}},
      {"SOMB-MIX", {{march, "1.8", "CW"}, {march, "28", "SB"}}, {}},
      {"MOMB", {{march, "1.8", "CW"}, {march, "28", "SB"}}, {}},
      {"SOMB-QRP", {{march, "14", "SB"}}, {}},  // not a category: told on its own
  };
  for (const Case& c : cases) {
    // Whole lists are compared, so an empty `said` demands silence and an extra warning fails the
    // case.
    EXPECT_EQ(CategoryWarnings(ReadExportLog(Log(c.entry, c.qsos))), c.said) << c.entry;
  }
}

TEST(ExportDateWarnings, OnlyDaysBeyondTheirMonthAreTold) {
  struct Case {
    int year, month, day;
    bool real;
  };
  // Century years are leap years only when divisible by 400, hence 2000 has a February 29 and 1900
  // has none.
  const Case cases[] = {
      {2001, 2, 28, true},  {2001, 2, 29, false}, {2000, 2, 29, true}, {1900, 2, 29, false},
      {2024, 2, 29, true},  {2001, 2, 30, false}, {2001, 4, 30, true}, {2001, 4, 31, false},
      {2001, 12, 31, true}, {2001, 1, 31, true},  {2001, 6, 31, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsRealDate(c.year, c.month, c.day), c.real) << c.year << "-" << c.month << "-" << c.day;
  }
  const ExportLog log = ReadExportLog(
      Log("SOMB-CW",
          {{"FEB.28.2001", "14", "CW"}, {"FEB.30.2001", "14", "CW"}, {"APR.31.2001", "14", "CW"}}));
  EXPECT_EQ(DateWarnings(log), (std::vector<std::string>{
                                   "line 13: FEB.30.2001 is not a date; exported as it stands",
                                   "line 14: APR.31.2001 is not a date; exported as it stands"}));
}

class ExportText : public ::testing::Test {
 protected:
  struct Result {
    int status;
    std::string out;
    std::string err;
  };
  Result Run(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int status = RunExportCommand(args, out, err);
    return {status, out.str(), err.str()};
  }
  TempDir dir;
};

// The head's letters are the PC's code page; the Cabrillo file is UTF-8 in
// the page the logger was set to, unless the command line names one.
TEST_F(ExportText, CabrilloIsUtf8OfTheFoldersCodePage) {
  WriteFileBytes("DXCC.lst", "2 K,W,N,AA,\r\n");
  // The literal is split after \xe1 because the following "e" is a hex digit and would be taken
  // into the escape.
  WriteFileBytes("DL1ABC.log", Log("SOMB-MIX", {{"MAR.17.2001", "14", "CW"}}, "Hauptstra\xe1" "e 1"));
  Result r = Run({"cabrillo", "DL1ABC.log"});
  EXPECT_EQ(r.status, kExportOk);
  // Byte E1 is a sharp s in code page 437, which is C3 9F in UTF-8. No page is configured yet, so
  // this pins the default.
  EXPECT_NE(r.out.find("ADDRESS: Hauptstra\xc3\x9f" "e 1\r\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.err, "");
  WriteFileBytes("kolvarn.cfg", "# the logger showed Cyrillic\nCODEPAGE = 866\n");
  r = Run({"cabrillo", "DL1ABC.log"});
  EXPECT_NE(r.out.find("ADDRESS: Hauptstra\xd1\x81" "e 1\r\n"), std::string::npos)
      << "866: the byte is a Cyrillic es";
  // kolvarn.cfg still says 866 here, so getting the sharp s back proves that the option overrides
  // the file.
  r = Run({"--codepage", "437", "cabrillo", "DL1ABC.log"});
  EXPECT_NE(r.out.find("ADDRESS: Hauptstra\xc3\x9f" "e 1\r\n"), std::string::npos) << "the option wins";
  // Also covers the spelling with an equals sign. A refused page must leave the output empty.
  r = Run({"--codepage=850", "cabrillo", "DL1ABC.log"});
  EXPECT_EQ(r.status, kExportUsageError);
  EXPECT_NE(r.err.find("unknown code page '850'"), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");
}

// Warnings go to stderr and the file is written all the same, as it stands.
TEST_F(ExportText, WarningsLeaveTheFileWritten) {
  WriteFileBytes("DXCC.lst", "2 K,W,N,AA,\r\n");
  WriteFileBytes("DL1ABC.log", Log("SOMB-CW", {{"FEB.30.2001", "14", "CW"}, {"MAR.01.2001", "7", "SB"}}));
  Result r = Run({"cabrillo", "DL1ABC.log"});
  EXPECT_EQ(r.status, kExportOk);
  // Exact comparison fixes the order too: date warnings come before category warnings.
  EXPECT_EQ(r.err,
            "kolvarn-export: DL1ABC.log: line 12: FEB.30.2001 is not a date; exported as it stands\n"
            "kolvarn-export: DL1ABC.log: entry category SOMB-CW is CW only, but 1 QSO is SSB "
            "(the first on line 13)\n");
  EXPECT_NE(r.out.find("QSO: 14000 CW 2001-02-30 1200 DL1ABC"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("QSO:  7000 PH 2001-03-01"), std::string::npos) << r.out;
  r = Run({"adif", "DL1ABC.log"});
  EXPECT_EQ(r.status, kExportOk);
  EXPECT_EQ(r.err, "kolvarn-export: DL1ABC.log: line 12: FEB.30.2001 is not a date; exported as it stands\n")
      << "ADIF carries no category";
  EXPECT_NE(r.out.find("<QSO_DATE:8>20010230 "), std::string::npos);
}

// ADIF fields stay printable ASCII, with their lengths still true.
TEST_F(ExportText, AdifFieldsStayAscii) {
  // Split literal again, since "BC" are hex digits. The byte 80 lies outside ASCII.
  WriteFileBytes("DL1ABC.log", Log("SOMB-MIX", {{"MAR.17.2001", "14", "CW", "UA3\x80" "BC"},
                                                {"MAR.17.2001", "14", "CW", "K1ABC"}}));
  const Result r = Run({"adif", "DL1ABC.log"});
  EXPECT_EQ(r.status, kExportOk);
  // One byte becomes one '?', so the call keeps its length of 6.
  EXPECT_NE(r.out.find("<CALL:6>UA3?BC "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("<CALL:5>K1ABC "), std::string::npos);
  for (const char c : r.out) {
    ASSERT_TRUE(c == '\r' || c == '\n' || (c >= 32 && c <= 126)) << int(c);
  }
  // No DXCC.lst was written in this test, and ADIF export must not complain about that.
  EXPECT_EQ(r.err,
            "kolvarn-export: DL1ABC.log: line 12: characters that are not plain ASCII, written as '?' in ADIF\n");
}

}  // namespace
}  // namespace kolvarn
