// A station of several PCs: each exported QSO is its PC's, found from the
// journals beside the log as the logger finds it.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "logfile/export_command.h"
#include "logfile/export_formats.h"
#include "logfile/export_log.h"
#include "scenario.h"
#include "station/journal_match.h"
#include "station/station_event.h"

namespace kolvarn {
namespace {

using testing::TempDir;
using testing::WriteFileBytes;

std::string LogText(const std::string& entry) {
  std::string text = "<START-OF-HEAD>\r\nContest  : KOLVARN DX CONTEST\r\nStation  : DK0XX\r\nEntry    : " + entry +
                     "\r\nName     : Club\r\n<END-OF-HEAD>\r\n<START-OF-LOG>\r\n";
  for (const char* line : {
           "MAR.17.2001  14   CW  12:00  LU1EF        599 001   599 078   LU         5",
           "MAR.17.2001  7    CW  12:01  JA1ABC       599 001   599 123   JA         5",
           "MAR.17.2001  14   CW  12:02  K1ABC        599 002   599 004   K          5",
       }) {
    text += std::string(line) + "\r\n";
  }
  return text + "<END-OF-LOG>\r\n";
}

// The journal line of a PC logging the log's QSO `index` (in the station
// and contest of the log unless told).
std::string Logged(const ExportLog& log, size_t index, const std::string& pc, uint64_t seq,
                   const std::string& call = "DK0XX", const std::string& year = "2001") {
  StationEvent e;
  e.Station = pc;
  e.Seq = seq;
  e.OwnCall = call;
  e.Year = year;
  e.Entry = log.Qsos[index].Logged;
  return EncodeEvent(e) + "\n";
}

// PC RUN's journals of the log's station and contest.
StationJournals RunJournals(const std::string& own, const std::string& copy) {
  return {"RUN", "DK0XX", "2001", "kolvarn-RUN.jrn", own, "kolvarn-station.cpy", copy};
}

std::vector<Qso> LoggedQsos(const ExportLog& log) {
  std::vector<Qso> qsos;
  for (const ExportQso& q : log.Qsos) qsos.push_back(q.Logged);
  return qsos;
}

struct FolderCase {
  const char* name;
  const char* entry;
  bool copy_kept;  // the other PC's events are beside the log
  std::vector<std::string> qso_ends;  // the end of each Cabrillo QSO line
  const char* transmitter_tag;
  size_t warnings;
};

TEST(StationExport, EachQsoLineCarriesItsPcsTransmitter) {
  const std::vector<FolderCase> cases = {
      {"both PCs' journals", "MOMB", true, {"078    1", "123    0", "004    1"}, "CATEGORY-TRANSMITTER: TWO", 0},
      {"the other PC gone", "MOMB", false, {"078", "123", "004"}, "CATEGORY-TRANSMITTER: ONE", 1},
      {"a single-operator entry", "SOMB-CW", true, {"078", "123", "004"}, "CATEGORY-TRANSMITTER: ONE", 0},
  };
  for (const FolderCase& c : cases) {
    SCOPED_TRACE(c.name);
    ExportLog log = ReadExportLog(LogText(c.entry));
    ASSERT_EQ(log.Qsos.size(), 3u);
    const std::string run = Logged(log, 0, "RUN", 1) + Logged(log, 2, "RUN", 2);
    const std::string copy = c.copy_kept ? Logged(log, 1, "MULT", 1) : "";
    const std::string single = FormatCabrillo(log, 0, "DL1ABC DL2XYZ");
    const LinePcs pcs = PcsOfLogLines(RunJournals(run, copy), LoggedQsos(log), {8, 9, 10});
    EXPECT_EQ(pcs.Pc, (std::vector<std::string>{"RUN", c.copy_kept ? "MULT" : "RUN", "RUN"}));
    ASSERT_EQ(pcs.Warnings.size(), c.warnings);
    if (c.warnings) {
      EXPECT_EQ(pcs.Warnings[0], "line 9: no journal holds this QSO, taken as PC RUN's");
    }
    for (size_t i = 0; i < 3; ++i) log.Qsos[i].Pc = pcs.Pc[i];
    const std::string text = FormatCabrillo(log, 0, "DL1ABC DL2XYZ");
    EXPECT_NE(text.find(c.transmitter_tag), std::string::npos);
    size_t at = 0;
    for (const std::string& end : c.qso_ends) {
      at = text.find("QSO: ", at);
      ASSERT_NE(at, std::string::npos);
      const size_t eol = text.find("\r\n", at);
      EXPECT_TRUE(text.substr(at, eol - at).ends_with(" " + end)) << text.substr(at, eol - at);
      at = eol;
    }
    // With one PC's QSOs only, the file is the one a PC logging alone writes.
    if (c.qso_ends[0] == "078") {
      EXPECT_EQ(text, single);
    }
    EXPECT_NE(FormatAdif(log).find("<APP_KOLVARN_PC:3>RUN"), std::string::npos);
  }
}

// A journal's edit and delete are folded before matching: the edited QSO is
// known by its new text, the deleted one is in no PC's name.
TEST(StationExport, EditsAndDeletesAreFoldedFirst) {
  const ExportLog log = ReadExportLog(LogText("MOMB"));
  StationEvent added;
  added.Station = "MULT";
  added.Seq = 1;
  added.OwnCall = "DK0XX";
  added.Year = "2001";
  added.Entry = log.Qsos[2].Logged;
  StationEvent edited = added;
  edited.Kind = EventKind::kQsoEdited;
  edited.Seq = 2;
  edited.Target = 1;
  edited.Entry = log.Qsos[1].Logged;
  StationEvent gone = added;
  gone.Seq = 3;
  gone.Entry = log.Qsos[0].Logged;
  StationEvent deleted = gone;
  deleted.Kind = EventKind::kQsoDeleted;
  deleted.Seq = 4;
  deleted.Target = 3;
  const std::string copy = EncodeEvent(added) + "\n" + EncodeEvent(edited) + "\n" + EncodeEvent(gone) + "\n" +
                           EncodeEvent(deleted) + "\n";
  const LinePcs pcs = PcsOfLogLines(RunJournals("", copy), LoggedQsos(log), {8, 9, 10});
  EXPECT_EQ(pcs.Pc, (std::vector<std::string>{"RUN", "MULT", "RUN"}));
  EXPECT_EQ(pcs.Warnings.size(), 2u);
}

// An event of another station's call or another year's contest names none of
// the log's QSOs, though its QSO reads the same: it is skipped, and the
// warning says in which journal and on which line.
TEST(StationExport, EventsOfAnotherStationOrContestAreSkippedByFileAndLine) {
  const ExportLog log = ReadExportLog(LogText("MOMB"));
  const std::string run = Logged(log, 0, "RUN", 1) + Logged(log, 2, "RUN", 2, "DL9ZZZ");
  const std::string copy = Logged(log, 1, "MULT", 1, "DK0XX", "2000");
  const LinePcs pcs = PcsOfLogLines(RunJournals(run, copy), LoggedQsos(log), {8, 9, 10});
  EXPECT_EQ(pcs.Pc, (std::vector<std::string>{"RUN", "RUN", "RUN"}));
  EXPECT_EQ(pcs.JournalWarnings,
            (std::vector<std::string>{"kolvarn-RUN.jrn line 2: an event that is of another station (DL9ZZZ), skipped",
                                      "kolvarn-station.cpy line 1: an event that is of another contest (2000), "
                                      "skipped"}));
  EXPECT_EQ(pcs.Warnings, (std::vector<std::string>{"line 9: no journal holds this QSO, taken as PC RUN's",
                                                    "line 10: no journal holds this QSO, taken as PC RUN's"}));
}

// The folder of a PC of the station may hold journals of other names too (a
// folder copied from another PC, a PC renamed): this PC's is the one of
// STATION_NAME in kolvarn.cfg, whichever is listed last.
TEST(StationExport, ThisPcsJournalIsTheOneKolvarnCfgNames) {
  struct Case {
    const char* name;
    const char* cfg;
    bool journals;
    const char* pcs;       // the ADIF's PC fields, in order
    const char* warning;   // a part of what stderr says; "" for nothing at all
  };
  const std::vector<Case> cases = {
      {"named", "STATION_NAME = RUN\n", true, "RUN MULT RUN ", ""},
      {"not named", "CODEPAGE = 437\n", true, "", "kolvarn.cfg names no STATION_NAME"},
      {"named, logging alone", "STATION_NAME = RUN\n", false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string text = LogText("MOMB");
    const ExportLog log = ReadExportLog(text);
    WriteFileBytes("DK0XX.log", text);
    WriteFileBytes("kolvarn.cfg", c.cfg);
    if (c.journals) {
      WriteFileBytes("kolvarn-RUN.jrn", Logged(log, 0, "RUN", 1) + Logged(log, 2, "RUN", 2));
      WriteFileBytes("kolvarn-station.cpy", Logged(log, 1, "MULT", 1));
      // Journals that are not this PC's: each takes all three QSOs as its own.
      for (const char* other : {"AAA", "ZZZ"}) {
        WriteFileBytes(std::string("kolvarn-") + other + ".jrn",
                       Logged(log, 0, other, 1) + Logged(log, 1, other, 2) + Logged(log, 2, other, 3));
      }
    }
    std::ostringstream out;
    std::ostringstream err;
    ASSERT_EQ(RunExportCommand({"adif", "DK0XX.log"}, out, err, PcsOfFolder), kExportOk);
    std::string pcs;
    const std::string adif = out.str();
    for (size_t at = adif.find("<APP_KOLVARN_PC:"); at != std::string::npos;
         at = adif.find("<APP_KOLVARN_PC:", at + 1)) {
      const size_t value = adif.find('>', at) + 1;
      pcs += adif.substr(value, adif.find(' ', value) - value) + " ";
    }
    EXPECT_EQ(pcs, c.pcs) << adif;
    if (*c.warning == '\0') {
      EXPECT_EQ(err.str(), "");
    } else {
      EXPECT_NE(err.str().find(c.warning), std::string::npos) << err.str();
    }
  }
}

}  // namespace
}  // namespace kolvarn
