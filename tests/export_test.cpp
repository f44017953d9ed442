// Reading a contest log back for export, and the Cabrillo and ADIF writers.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "logfile/export_command.h"
#include "logfile/export_formats.h"
#include "logfile/export_log.h"
#include "logfile/export_score.h"
#include "logfile/replay.h"
#include "fault_injection.h"
#include "scenario.h"

namespace kolvarn {
namespace {

using testing::PermissionsBindRoot;
using testing::TempDir;
using testing::WriteFileBytes;

// Every line gets its CR LF, the last one too, so the result is a complete DOS text whose line n
// is lines[n - 1]. The line-number checks below count on this.
std::string CrLfJoin(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\r\n";
  return out;
}

const std::vector<std::string> kHead = {
    "<START-OF-HEAD>",
    "Contest  : KOLVARN DX CONTEST",
    "Station  : DL1ABC",
    "Entry    : SOMB-CW-LP",
    "Name     : Hans Mueller",
    "E-mail   : dl1abc@example.org",
    "Address  : Hauptstrasse 1",
    "Address  : 12345 Berlin",
    "Club     :",
    "Equipment:",
    "Antennae :",
    "Comments :",
    "<END-OF-HEAD>",
    std::string(75, '-'),
    "DATE        BAND MODE  UT    STATION      SENT      RCVD     DXCC  OBL  PTS",
    std::string(75, '-'),
    "<START-OF-LOG>",
};

// QSO lines as the program writes them, one of each kind the export must read.
const std::vector<std::string> kQsoLines = {
    "MAR.17.2001  14   CW  12:00  LU1EF        599 001   599 078   LU         5",
    "MAR.17.2001  3.5  SB  23:59  UA9XZ        59  002   59  XZ ?  UA        10",
    "MAR.18.2001  1.8  CW  00:01  OH0/UA3ABC/P 599 003   599 MA          MA  10",
    "MAR.18.2001  1.8  CW  00:02  OH0/UA3ABC/P 599 004   599 MA               -",
    "MAR.18.2001  28   SB  00:03  K1ABC        59  005   59        K          5",
    "MAR.18.2001  7    CW  00:04  JA1ABC       599 006   599 123   JA         5",
};

// The totals agree with kQsoLines: 5 + 10 + 10 + 0 + 5 + 5 points make 35, and four countries (LU,
// UA, K, JA) plus one oblast (MA) make the 5 multipliers. The claimed score under test does not
// come from here; it is handed to the writer.
const std::vector<std::string> kEndSection = {
    "<END-OF-LOG>", "", "SCORE TABLE:", std::string(40, '-'),
    "Band         QSOs:   Points  DXCC  Obls", "           CW    SB", std::string(40, '-'),
    "1.8         2     0     10      0     1", "", "Total       4     2     35      4     1",
    std::string(40, '-'), "", "Total  QSOs:      6", "       Points:   35",
    "       Mults:     5", "", "FINAL SCORE:     35 * (4 + 1) = 175", std::string(40, '-'),
    "<END-OF-FILE>",
};

std::string FixtureLog() {
  std::vector<std::string> lines = kHead;
  lines.insert(lines.end(), kQsoLines.begin(), kQsoLines.end());
  lines.insert(lines.end(), kEndSection.begin(), kEndSection.end());
  return CrLfJoin(lines);
}

// The date takes exactly eleven characters: text after them is ignored, as in "SEP.09.2026xyz",
// while the ten of "MAR.17.201" are too few. The dots, an English month name, digits throughout
// and a day from 1 to 31 are all required.
TEST(ExportDate, ReadsTheLogsDateAndRefusesOthers) {
  struct Case {
    const char* text;
    bool ok;
    int year, month, day;
  };
  const Case cases[] = {
      {"MAR.17.2001", true, 2001, 3, 17}, {"JAN.01.2000", true, 2000, 1, 1},
      {"DEC.31.1999", true, 1999, 12, 31}, {"SEP.09.2026xyz", true, 2026, 9, 9},
      {"MAR 17 2001", false, 0, 0, 0},   {"MRZ.17.2001", false, 0, 0, 0},
      {"MAR.00.2001", false, 0, 0, 0},   {"MAR.32.2001", false, 0, 0, 0},
      {"MAR.1A.2001", false, 0, 0, 0},   {"MAR.17.201", false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    int y = 0, m = 0, d = 0;
    EXPECT_EQ(ParseLogDate(c.text, y, m, d), c.ok) << c.text;
    // The output values are compared only after a success; what a refused date leaves in y, m and
    // d is not part of the contract tested here.
    if (c.ok) {
      EXPECT_EQ(y, c.year) << c.text;
      EXPECT_EQ(m, c.month) << c.text;
      EXPECT_EQ(d, c.day) << c.text;
    }
  }
}

TEST(ExportRead, HeadFieldsComeBackWithoutTheirKeys) {
  // Work on a copy, since kHead is shared by the other tests.
  std::vector<std::string> head = kHead;
  head[2] = "Station  : UA9 XZ";  // blanks are not part of a call
  head[7] = "Address  :";          // an empty address line is no line
  head[8] = "Club     : Kolvarn Radio Club";
  head[11] = "Comments : Nice contest, see you next year";
  const ExportLog log = ReadExportLog(CrLfJoin(head));
  EXPECT_EQ(log.Head.Contest, "KOLVARN DX CONTEST");
  EXPECT_EQ(log.Head.Station, "UA9XZ");
  EXPECT_EQ(log.Head.Entry, "SOMB-CW-LP");
  EXPECT_EQ(log.Head.Name, "Hans Mueller");
  EXPECT_EQ(log.Head.Email, "dl1abc@example.org");
  // One entry, not two: the emptied second address line must not come back as an empty string,
  // which would turn into a bare ADDRESS line on export.
  EXPECT_EQ(log.Head.Address, std::vector<std::string>{"Hauptstrasse 1"});
  EXPECT_EQ(log.Head.Club, "Kolvarn Radio Club");
  EXPECT_EQ(log.Head.Comments, "Nice contest, see you next year");
  // A head with nothing after it is still read: no QSOs and no end section, rather than a failure.
  EXPECT_TRUE(log.Qsos.empty());
  EXPECT_FALSE(log.HasEndSection);
}

// The fixture covers a numeric exchange, a letter exchange followed by a question mark, a call at
// its full twelve characters, a QSO with "-" for points, and a blank received exchange. None of
// them may be dropped or cause a warning.
TEST(ExportRead, EveryQsoLineBecomesOneRecordAndTheEndSectionNone) {
  const ExportLog log = ReadExportLog(FixtureLog());
  ASSERT_EQ(log.Qsos.size(), kQsoLines.size());
  EXPECT_TRUE(log.HasEndSection);
  EXPECT_TRUE(log.Warnings.empty());
  // Bands count upwards from 1 for 1.8 MHz, so 3.5 is 2, 7 is 3, 14 is 4 and 28 is 6. Mode 1 is CW
  // and 2 is SB. Exchanges are expected without their padding, and "XZ ?" gives just "XZ".
  struct Expected {
    int year, month, day, band, mode;
    const char *hour, *minute, *call, *sent_report, *sent, *rcvd_report, *rcvd;
  };
  const Expected expected[] = {
      {2001, 3, 17, 4, 1, "12", "00", "LU1EF", "599", "001", "599", "078"},
      {2001, 3, 17, 2, 2, "23", "59", "UA9XZ", "59", "002", "59", "XZ"},
      {2001, 3, 18, 1, 1, "00", "01", "OH0/UA3ABC/P", "599", "003", "599", "MA"},
      {2001, 3, 18, 1, 1, "00", "02", "OH0/UA3ABC/P", "599", "004", "599", "MA"},
      {2001, 3, 18, 6, 2, "00", "03", "K1ABC", "59", "005", "59", ""},
      {2001, 3, 18, 3, 1, "00", "04", "JA1ABC", "599", "006", "599", "123"},
  };
  for (size_t i = 0; i < log.Qsos.size(); ++i) {
    const ExportQso& q = log.Qsos[i];
    const Expected& e = expected[i];
    // Shows the log line in any failure message of this pass, as the loop index alone would say
    // little.
    SCOPED_TRACE(kQsoLines[i]);
    EXPECT_EQ(q.Year(), e.year);
    EXPECT_EQ(q.Month(), e.month);
    EXPECT_EQ(q.Day(), e.day);
    EXPECT_EQ(q.Logged.Band, e.band);
    EXPECT_EQ(q.Logged.Mode, e.mode);
    EXPECT_EQ(q.Hour(), e.hour);
    EXPECT_EQ(q.Minute(), e.minute);
    EXPECT_EQ(q.Call(), e.call);
    EXPECT_EQ(q.SentReport, e.sent_report);
    EXPECT_EQ(q.Sent(), e.sent);
    EXPECT_EQ(q.RcvdReport, e.rcvd_report);
    EXPECT_EQ(q.Rcvd(), e.rcvd);
    // Line numbers count from 1 over the whole file, head included: for i = 0 this is 17 + 0 + 1 =
    // 18. Warnings use the same numbering.
    EXPECT_EQ(q.LineNumber, static_cast<int>(kHead.size() + i + 1));
  }
}

// The export holds the QSOs the logger lists: the replay's own Qso values,
// for the writer's lines, lines edited by hand and a line without a date.
TEST(ExportRead, EachQsoIsTheValueTheLoggersReplayReads) {
  // The two extra lines take the other reading path: one has shifted columns and a tab, the other
  // a garbled month, so its date has to come from the QSO before it.
  std::vector<std::string> lines = kHead;
  lines.insert(lines.end(), kQsoLines.begin(), kQsoLines.end());
  lines.push_back("MAR.19.2001 21  SB \t 10:30   RA3ABC        59 MA    59  SP      UA  SP  10");
  lines.push_back("ZZZ.19.2001  21   SB  10:31  DL2XYZ       59  MA    59  017   DL         5");
  std::string content;
  for (const std::string& line : lines) content += line + "\r\n";
  const ExportLog log = ReadExportLog(content);
  ASSERT_EQ(log.Qsos.size(), kQsoLines.size() + 2);
  // ParseQsoLine needs a preceding QSO to take a missing date from. The first line has none, so it
  // gets one with a blank date of the normal eleven characters.
  Qso before;
  before.Date = std::string(11, ' ');
  for (const ExportQso& q : log.Qsos) {
    SCOPED_TRACE(lines[static_cast<size_t>(q.LineNumber - 1)]);
    // LineNumber counts from 1 and the vector from 0, hence the - 1. Going through the record's
    // own line number also proves that it points at the line the record was read from.
    const std::optional<Qso> replayed = ParseQsoLine(lines[static_cast<size_t>(q.LineNumber - 1)], before);
    ASSERT_TRUE(replayed.has_value());
    // A separate copy, because want may be adjusted below while replayed must stay as the logger's
    // reading for the next round.
    Qso want = *replayed;
    // A blank exchange stays blank by its column, where reading by blanks
    // takes the next column's text.
    if (q.Call() == "K1ABC") want.Rcvd = "    ";
    // The tuple compares the text fields first, so that a mismatch prints their values. The
    // whole-value comparison after it then covers the remaining members through Qso's own
    // equality.
    EXPECT_EQ(std::tie(q.Logged.Date, q.Logged.Year, q.Logged.BandLabel, q.Logged.ModeLabel, q.Logged.Time,
                       q.Logged.Call, q.Logged.Sent, q.Logged.Rcvd),
              std::tie(want.Date, want.Year, want.BandLabel, want.ModeLabel, want.Time, want.Call, want.Sent,
                       want.Rcvd));
    EXPECT_EQ(q.Logged, want);
    // Carry the date forward along the chain. Without this the line with the garbled month would
    // get the blank starting date instead of the 19th.
    before = *replayed;
  }
}

TEST(ExportRead, LinesEditedByHandAreReadByTheirBlanks) {
  std::vector<std::string> lines = kHead;
  // Shifted columns and a tab: not the writer's layout, still a QSO line.
  lines.push_back("MAR.19.2001 21  SB \t 10:30   RA3ABC        59 MA    59  SP      UA  SP  10");
  // Date garbled: takes the date of the QSO before it.
  lines.push_back("ZZZ.19.2001  21   SB  10:31  DL2XYZ       59  MA    59  017   DL         5");
  // The line ends where the call should be: skipped with a warning.
  lines.push_back("MAR.19.2001  21   SB  10:32                                             ");
  // A line of the score table is never a QSO.
  lines.push_back("FINAL score:     35 * (4 + 1) = 175                                       ");
  // Of the four added lines, on 18 to 21, the first two become QSOs, the third is skipped with a
  // warning and the fourth is passed over silently, which is why both counts below are 2.
  const ExportLog log = ReadExportLog(CrLfJoin(lines));
  ASSERT_EQ(log.Qsos.size(), 2u);
  EXPECT_EQ(log.Qsos[0].Call(), "RA3ABC");
  EXPECT_EQ(log.Qsos[0].Logged.Band, 5);
  EXPECT_EQ(log.Qsos[0].Logged.Mode, 2);
  EXPECT_EQ(log.Qsos[0].Hour() + log.Qsos[0].Minute(), "1030");
  EXPECT_EQ(log.Qsos[0].Sent(), "MA");
  // Reading by blanks takes the words in order: 59 MA sent, 59 SP received. The later "UA SP 10"
  // belongs to the columns behind the exchange and must not slip into it.
  EXPECT_EQ(log.Qsos[0].Rcvd(), "SP");
  EXPECT_EQ(log.Qsos[0].Day(), 19);
  EXPECT_EQ(log.Qsos[1].Call(), "DL2XYZ");
  EXPECT_EQ(log.Qsos[1].Rcvd(), "017");
  // The 19 comes from the QSO above, not from the "19" in the garbled date: once the month is
  // unreadable the whole date is taken over.
  EXPECT_EQ(log.Qsos[1].Day(), 19);
  ASSERT_EQ(log.Warnings.size(), 2u);
  EXPECT_NE(log.Warnings[0].find("previous QSO's date"), std::string::npos);
  EXPECT_NE(log.Warnings[1].find("no call sign"), std::string::npos);
}

// A wrong band or mode falls back to the lowest value, 1.8 MHz or CW, and the QSO is kept. A time
// of the right shape but out of range, such as 99:99, is kept as written, while one with letters
// becomes 00:00. With no colon in the time the line is no QSO at all.
TEST(ExportRead, EveryGuessedOrSkippedValueIsToldByItsLine) {
  // The first fixture line with one field spoilt, as a text editor or a slip
  // leaves it; what the export reads then, and what it says about line 18.
  struct Case {
    const char* line;
    const char* warning;  // empty: nothing to say
    // Zero is no band number, so it marks the case in which no QSO may result; mode and time are
    // then not looked at.
    int band;
    int mode;
    const char* time;
  } cases[] = {
      {"MAR.17.2001  14   CW  12:00  LU1EF        599 001   599 078   LU         5", "", 4, 1, "1200"},
      {"MAR.17.2001  13   CW  12:00  LU1EF        599 001   599 078   LU         5",
       "line 18: band \"13\" is not a contest band: read as 1.8 MHz", 1, 1, "1200"},
      {"MAR.17.2001  2    CW  12:00  LU1EF        599 001   599 078   LU         5",
       "line 18: band \"2\" is not a contest band: read as 1.8 MHz", 1, 1, "1200"},
      {"MAR.17.2001  14   XX  12:00  LU1EF        599 001   599 078   LU         5",
       "line 18: mode \"XX\" is neither CW nor SB: read as CW", 4, 1, "1200"},
      {"MAR.17.2001  14   CW  99:99  LU1EF        599 001   599 078   LU         5",
       "line 18: time 99:99 is not a time of day: exported as it stands", 4, 1, "9999"},
      {"MAR.17.2001  14   CW  ab:cd  LU1EF        599 001   599 078   LU         5",
       "line 18: time \"ab:cd\" is not hh:mm: exported as 00:00", 4, 1, "0000"},
      {"MAR.17.2001  14   CW  1200   LU1EF        599 001   599 078   LU         5",
       "line 18: a date but no QSO line the logger reads (no hh:mm time, or too short), skipped", 0, 0,
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<std::string> lines = kHead;
    lines.push_back(c.line);
    const ExportLog log = ReadExportLog(CrLfJoin(lines));
    // The whole list is compared, so a second or unexpected warning fails the case just as a
    // missing one does.
    const std::vector<std::string> expected =
        *c.warning != '\0' ? std::vector<std::string>{c.warning} : std::vector<std::string>{};
    EXPECT_EQ(log.Warnings, expected);
    if (c.band == 0) {
      EXPECT_TRUE(log.Qsos.empty());
      continue;
    }
    ASSERT_EQ(log.Qsos.size(), 1u);
    EXPECT_EQ(log.Qsos[0].Logged.Band, c.band);
    EXPECT_EQ(log.Qsos[0].Logged.Mode, c.mode);
    EXPECT_EQ(log.Qsos[0].Hour() + log.Qsos[0].Minute(), c.time);
    EXPECT_EQ(log.Qsos[0].Call(), "LU1EF");
  }
}

// Without "-LP" an entry counts as high power, and a single-band entry has no mode in its name, so
// it is MIXED. CHECK LOG and SWL state no power, which is expected as an empty string.
TEST(ExportCabrillo, CategoryLinesFollowTheEntryCategory) {
  struct Case {
    const char* entry;
    const char *op, *band, *mode, *power, *transmitter;
  };
  const Case cases[] = {
      {"SOMB-CW", "SINGLE-OP", "ALL", "CW", "HIGH", "ONE"},
      {"SOMB-SB", "SINGLE-OP", "ALL", "SSB", "HIGH", "ONE"},
      {"SOMB-MIX", "SINGLE-OP", "ALL", "MIXED", "HIGH", "ONE"},
      {"SOMB-CW-LP", "SINGLE-OP", "ALL", "CW", "LOW", "ONE"},
      {"SOMB-SB-LP", "SINGLE-OP", "ALL", "SSB", "LOW", "ONE"},
      {"SOMB-MIX-LP", "SINGLE-OP", "ALL", "MIXED", "LOW", "ONE"},
      {"SOSB-1.8", "SINGLE-OP", "160M", "MIXED", "HIGH", "ONE"},
      {"SOSB-3.5", "SINGLE-OP", "80M", "MIXED", "HIGH", "ONE"},
      {"SOSB-7", "SINGLE-OP", "40M", "MIXED", "HIGH", "ONE"},
      {"SOSB-14", "SINGLE-OP", "20M", "MIXED", "HIGH", "ONE"},
      {"SOSB-21", "SINGLE-OP", "15M", "MIXED", "HIGH", "ONE"},
      {"SOSB-28", "SINGLE-OP", "10M", "MIXED", "HIGH", "ONE"},
      {"MOMB", "MULTI-OP", "ALL", "MIXED", "HIGH", "ONE"},
      {"CHECK LOG", "CHECKLOG", "ALL", "MIXED", "", "ONE"},
      {"SWL", "SINGLE-OP", "ALL", "MIXED", "", "SWL"},
  };
  for (const Case& c : cases) {
    const CabrilloCategory got = CabrilloCategoryOf(c.entry);
    EXPECT_TRUE(got.Known) << c.entry;
    EXPECT_EQ(got.Operator, c.op) << c.entry;
    EXPECT_EQ(got.Band, c.band) << c.entry;
    EXPECT_EQ(got.Mode, c.mode) << c.entry;
    EXPECT_EQ(got.Power, c.power) << c.entry;
    EXPECT_EQ(got.Transmitter, c.transmitter) << c.entry;
  }
  // Names must match exactly: lower case is not accepted, nor is a single-band entry for a band
  // outside the contest. Known is then false and the fields stay empty, so that no category is
  // made up.
  for (const char* unknown : {"", "A-MIX", "somb-cw", "SOSB-50"}) {
    const CabrilloCategory got = CabrilloCategoryOf(unknown);
    EXPECT_FALSE(got.Known) << unknown;
    EXPECT_TRUE(got.Operator.empty() && got.Band.empty() && got.Mode.empty()) << unknown;
  }
}

// A byte-for-byte comparison, so field order, column padding and line ends all count. Frequencies
// are the band's lower edge in kHz, 3.5 becoming 3500 right-aligned in five places, and SB becomes
// PH. The QSO without a received exchange ends right after its report, with no trailing blanks.
TEST(ExportCabrillo, WholeFileOfTheFixtureLog) {
  const std::string expected = CrLfJoin({
      "START-OF-LOG: 3.0",
      "CONTEST: KOLVARN-DX",
      "CALLSIGN: DL1ABC",
      "CATEGORY-OPERATOR: SINGLE-OP",
      "CATEGORY-BAND: ALL",
      "CATEGORY-MODE: CW",
      "CATEGORY-POWER: LOW",
      "CATEGORY-TRANSMITTER: ONE",
      "OPERATORS: DL1ABC",
      "CLAIMED-SCORE: 1234",
      "NAME: Hans Mueller",
      "ADDRESS: Hauptstrasse 1",
      "ADDRESS: 12345 Berlin",
      "EMAIL: dl1abc@example.org",
      std::string("CREATED-BY: kolvarn ") + KOLVARN_VERSION,
      "QSO: 14000 CW 2001-03-17 1200 DL1ABC        599 001    LU1EF         599 078",
      "QSO:  3500 PH 2001-03-17 2359 DL1ABC         59 002    UA9XZ          59 XZ",
      "QSO:  1800 CW 2001-03-18 0001 DL1ABC        599 003    OH0/UA3ABC/P  599 MA",
      "QSO:  1800 CW 2001-03-18 0002 DL1ABC        599 004    OH0/UA3ABC/P  599 MA",
      "QSO: 28000 PH 2001-03-18 0003 DL1ABC         59 005    K1ABC          59",
      "QSO:  7000 CW 2001-03-18 0004 DL1ABC        599 006    JA1ABC        599 123",
      "END-OF-LOG:",
  });
  // The 1234 differs on purpose from the 175 in the log's own score table: CLAIMED-SCORE must show
  // the argument.
  EXPECT_EQ(FormatCabrillo(ReadExportLog(FixtureLog()), 1234), expected);
}

TEST(ExportCabrillo, ClubAndCommentsAppearOnlyWhenGiven) {
  // The log is built in memory with only three head fields set, so what is absent from the output
  // is absent because its field is empty. It also shows that the writer copes with a log without
  // QSOs.
  ExportLog log;
  log.Head.Station = "UA3DX";
  log.Head.Entry = "SWL";
  log.Head.Name = "Ivan";
  std::string text = FormatCabrillo(log, 0);
  EXPECT_EQ(text.find("CLUB:"), std::string::npos);
  EXPECT_EQ(text.find("SOAPBOX:"), std::string::npos);
  EXPECT_EQ(text.find("EMAIL:"), std::string::npos);
  EXPECT_NE(text.find("CATEGORY-TRANSMITTER: SWL\r\n"), std::string::npos);
  log.Head.Club = "Kolvarn Radio Club";
  log.Head.Comments = "73";
  text = FormatCabrillo(log, 0);
  // The leading CR LF ties the match to the start of a line, so the tag cannot be found inside
  // some other line.
  EXPECT_NE(text.find("\r\nCLUB: Kolvarn Radio Club\r\n"), std::string::npos);
  EXPECT_NE(text.find("\r\nSOAPBOX: 73\r\n"), std::string::npos);
}

// Checks every <NAME:length>value of an ADIF text: the length must be the
// value's byte count, and the value is followed by a blank or the end.
std::vector<std::pair<std::string, std::string>> AdifFields(const std::string& text) {
  std::vector<std::pair<std::string, std::string>> fields;
  size_t pos = text.find("<EOH>");
  // Starting one past the last '<' steps over <EOH> on the first pass and over the tag just
  // handled on later ones; without the + 1 the search would find the same tag for ever.
  while ((pos = text.find('<', pos + 1)) != std::string::npos) {
    const size_t close = text.find('>', pos);
    const std::string tag = text.substr(pos + 1, close - pos - 1);
    const size_t colon = tag.find(':');
    if (colon == std::string::npos) {
      // A tag without a length, such as EOR, is kept with an empty value so that the caller can
      // split the list into records.
      fields.emplace_back(tag, "");
      continue;
    }
    // For "<CALL:5>LU1EF " the tag is "CALL:5", the length 5 and the value "LU1EF".
    const size_t length = std::stoul(tag.substr(colon + 1));
    const std::string value = text.substr(close + 1, length);
    const size_t next = text.find('<', close);
    // The text up to the next tag must be the value and one blank. A length of 4 for LU1EF would
    // give "LU1E " against "LU1EF ", and one of 6 would take in the blank and then expect a
    // second.
    EXPECT_EQ(text.substr(close + 1, next - close - 1), value + " ") << tag;
    fields.emplace_back(tag.substr(0, colon), value);
  }
  return fields;
}

TEST(ExportAdif, RecordsCarryEveryFieldWithItsLength) {
  const std::string text = FormatAdif(ReadExportLog(FixtureLog()));
  ASSERT_NE(text.find("<ADIF_VER:5>3.1.4"), std::string::npos);
  ASSERT_NE(text[0], '<');  // text before the first tag is the header
  // Start with one open record; fields go into the last one until an EOR opens the next.
  std::vector<std::vector<std::pair<std::string, std::string>>> records(1);
  for (auto& field : AdifFields(text)) {
    if (field.first == "EOR") {
      records.emplace_back();
    } else {
      records.back().push_back(field);
    }
  }
  // The final EOR has opened a record that nothing follows. Drop it, or the count would be 7 for 6
  // QSOs.
  records.pop_back();
  ASSERT_EQ(records.size(), kQsoLines.size());
  using F = std::vector<std::pair<std::string, std::string>>;
  // Appends the three fields that are the same in every record of this log. They go at the end
  // because the vectors are compared in order, so the position of each field counts as well as its
  // value.
  auto common = [](F f) {
    f.insert(f.end(), {{"CONTEST_ID", "KOLVARN-DX"},
                       {"STATION_CALLSIGN", "DL1ABC"},
                       {"OPERATOR", "DL1ABC"}});
    return f;
  };
  // Serial numbers lose their leading zeros: 001 becomes STX 1 and 078 becomes SRX 78. An exchange
  // of letters goes to the _STRING field instead, as in the next record.
  EXPECT_EQ(records[0], common({{"CALL", "LU1EF"}, {"QSO_DATE", "20010317"}, {"TIME_ON", "1200"},
                                {"BAND", "20M"}, {"MODE", "CW"}, {"RST_SENT", "599"},
                                {"RST_RCVD", "599"}, {"STX", "1"}, {"SRX", "78"}}));
  EXPECT_EQ(records[1], common({{"CALL", "UA9XZ"}, {"QSO_DATE", "20010317"}, {"TIME_ON", "2359"},
                                {"BAND", "80M"}, {"MODE", "SSB"}, {"RST_SENT", "59"},
                                {"RST_RCVD", "59"}, {"STX", "2"}, {"SRX_STRING", "XZ"}}));
  EXPECT_EQ(records[2], common({{"CALL", "OH0/UA3ABC/P"}, {"QSO_DATE", "20010318"},
                                {"TIME_ON", "0001"}, {"BAND", "160M"}, {"MODE", "CW"},
                                {"RST_SENT", "599"}, {"RST_RCVD", "599"}, {"STX", "3"},
                                {"SRX_STRING", "MA"}}));
  // No received exchange: no SRX field rather than an empty one.
  EXPECT_EQ(records[4], common({{"CALL", "K1ABC"}, {"QSO_DATE", "20010318"}, {"TIME_ON", "0003"},
                                {"BAND", "10M"}, {"MODE", "SSB"}, {"RST_SENT", "59"},
                                {"RST_RCVD", "59"}, {"STX", "5"}}));
  // Index 3 is the band, after call, date and time.
  EXPECT_EQ(records[5][3], (std::pair<std::string, std::string>{"BAND", "40M"}));
}

// One QSO is written under four entry categories, so that only the entry can explain a difference.
// The fields keep the blank padding they have in the log, and the record must lose it: "MA  " is
// written with length 2.
TEST(ExportAdif, StationKindDecidesOperatorSentOblastAndSwl) {
  ExportQso qso;
  qso.Logged.Date = "MAR.17.2001";
  qso.Logged.Time = "09:05";
  qso.Logged.Call = "DL1ABC      ";
  qso.SentReport = "599";
  qso.RcvdReport = "599";
  qso.Logged.Sent = "MA  ";
  qso.Logged.Rcvd = "0100";
  ExportHead head;
  head.Station = "UA3DX";
  struct Case {
    const char* entry;
    bool operator_field;
    bool swl;
  };
  for (const Case& c : {Case{"SOMB-MIX", true, false}, Case{"MOMB", false, false},
                        Case{"SWL", true, true}, Case{"CHECK LOG", true, false}}) {
    head.Entry = c.entry;
    const std::string record = FormatAdifRecord(qso, head);
    EXPECT_NE(record.find("<STX_STRING:2>MA "), std::string::npos) << c.entry;
    // "0100" is written as the number 100, and the length must be that of the text written, 3, not
    // that of the four characters in the log.
    EXPECT_NE(record.find("<SRX:3>100 "), std::string::npos) << c.entry;
    EXPECT_NE(record.find("<STATION_CALLSIGN:5>UA3DX "), std::string::npos) << c.entry;
    // Comparing presence with the expected flag tests both directions: the field must be there for
    // the single operator and must be missing for MOMB, where the station's call does not tell who
    // operated.
    EXPECT_EQ(record.find("<OPERATOR:5>UA3DX ") != std::string::npos, c.operator_field) << c.entry;
    EXPECT_EQ(record.find("<SWL:1>Y ") != std::string::npos, c.swl) << c.entry;
    // The last seven bytes are the five of <EOR> and the line end, so nothing may follow the end
    // of the record.
    EXPECT_EQ(record.substr(record.size() - 7), "<EOR>\r\n") << c.entry;
  }
}

// An output stream whose every write fails, like standard output on a full disk.
class FailingBuffer : public std::streambuf {
 protected:
  // The buffer has no room of its own, so single characters arrive here; eof makes the stream
  // enter its failed state.
  int_type overflow(int_type) override { return traits_type::eof(); }
  // Blocks of text arrive here instead. Reporting 0 characters taken counts as a failed write, so
  // both overrides are needed to make every kind of output fail.
  std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

// gtest builds a new fixture object for each test, so each one has its own TempDir and no files
// left from another. The tests name their files by relative path.
class ExportCommand : public ::testing::Test {
 protected:
  struct Result {
    int status;
    std::string out;
    std::string err;
  };
  // Calls the command in this process with string streams in place of standard output and standard
  // error, so that status, result and messages can be checked separately.
  Result Run(const std::vector<std::string>& args) {
    std::ostringstream out;
    std::ostringstream err;
    const int status = RunExportCommand(args, out, err);
    return {status, out.str(), err.str()};
  }
  TempDir dir;
};

TEST_F(ExportCommand, BadCommandLinesAndUnreadableFilesFailWithAReason) {
  // Besides this good log there are a text that is no log, a directory and a FIFO. The FIFO has to
  // be recognised before a normal blocking open: with no writer at the other end that open would
  // wait for ever and hang the test.
  WriteFileBytes("DL1ABC.log", FixtureLog());
  WriteFileBytes("notes.txt", "just some text\r\n");
  ::mkdir("logs.log", 0755);
  ::mkfifo("pipe.log", 0644);
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* message;
  };
  // Mistakes in the arguments give kExportUsageError, trouble with a named file gives
  // kExportFileError. A DXCC list named with --dxcc must exist; when none is named, its absence is
  // only reported, as a later test shows.
  const Case cases[] = {
      {{}, kExportUsageError, "no format given"},
      {{"pdf", "DL1ABC.log"}, kExportUsageError, "unknown format 'pdf'"},
      {{"cabrillo"}, kExportUsageError, "no log file given"},
      {{"adif", "DL1ABC.log", "more.log"}, kExportUsageError, "too many arguments"},
      {{"--bogus", "adif", "DL1ABC.log"}, kExportUsageError, "unknown option '--bogus'"},
      {{"cabrillo", "DL1ABC.log", "--dxcc"}, kExportUsageError, "needs a file name"},
      {{"cabrillo", "missing.log"}, kExportFileError, "cannot read missing.log: No such file"},
      {{"adif", "logs.log"}, kExportFileError, "cannot read logs.log: Is a directory"},
      {{"adif", "pipe.log"}, kExportFileError, "kolvarn-export: cannot read pipe.log: it is a FIFO, not a file\n"},
      {{"adif", "notes.txt"}, kExportFileError, "not a contest log"},
      {{"--dxcc", "none.lst", "cabrillo", "DL1ABC.log"}, kExportFileError,
       "cannot read none.lst"},
  };
  for (const Case& c : cases) {
    const Result r = Run(c.args);
    const std::string shown = c.args.empty() ? "(none)" : c.args[0];
    EXPECT_EQ(r.status, c.status) << shown;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << shown << ": " << r.err;
    // Nothing may have been written before the failure was noticed, since standard output is
    // usually redirected into the file to be sent in.
    EXPECT_TRUE(r.out.empty()) << shown;
  }
}

TEST_F(ExportCommand, MessagesShowControlCharactersFromTheLogEscaped) {
  std::string log = FixtureLog();
  const std::string entry = "Entry    : SOMB-CW-LP";
  // The search string must occur in the fixture: if it did not, find would return npos and replace
  // would throw.
  log.replace(log.find(entry), entry.size(), "Entry    : \x1b]0;OWNED\x07");
  WriteFileBytes("DL1ABC.log", log);
  const Result r = Run({"cabrillo", "DL1ABC.log"});
  // An unknown entry category is a warning, not an error: the export still succeeds.
  EXPECT_EQ(r.status, kExportOk);
  EXPECT_NE(r.err.find("entry category \"\\x1B]0;OWNED\\x07\""), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << "an escape sequence reached the terminal";
}

TEST_F(ExportCommand, CabrilloCarriesNoControlCharacterAndSaysWhere) {
  std::string log = FixtureLog();
  const std::string name = "Name     : Hans Mueller";
  log.replace(log.find(name), name.size(), "Name     : Hans\x1b]0;OWNED\x07");
  const std::string call = "LU1EF ";
  // The replacement has six characters like "LU1EF ", so the columns behind the call stay in
  // place. The literal is split because c is a hex digit and would otherwise be read as part of
  // the \x1b escape.
  log.replace(log.find(call), call.size(), "LU\x1b" "c1E");  // the reset sequence in a call
  WriteFileBytes("DL1ABC.log", log);
  WriteFileBytes("DXCC.lst", "2 LU,JA,K,UA9,\r\n");
  const Result r = Run({"cabrillo", "DL1ABC.log"});
  EXPECT_EQ(r.status, kExportOk);
  for (size_t i = 0; i < r.out.size(); ++i) {
    // Through unsigned char, since plain char may be signed and bytes from 0x80 up would then
    // compare as less than 0x20.
    const auto b = static_cast<unsigned char>(r.out[i]);
    // CR and LF are accepted only as a pair, so a lone one that came in with a field would be
    // caught too. Looking one past the last character is allowed: std::string gives '\0' there.
    const bool line_end = (b == '\r' && r.out[i + 1] == '\n') || (b == '\n' && i > 0 && r.out[i - 1] == '\r');
    ASSERT_TRUE(b >= 0x20 || line_end) << "byte " << static_cast<int>(b) << " at " << i;
  }
  // Each control character becomes one '?', so the two in the name leave two marks and the text
  // between them stays.
  EXPECT_NE(r.out.find("NAME: Hans?]0;OWNED?\r\n"), std::string::npos);
  EXPECT_NE(r.out.find(" LU?c1E "), std::string::npos);
  EXPECT_NE(r.err.find("line 5: control characters, written as '?' in Cabrillo"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("line 18: control characters, written as '?' in Cabrillo"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find('\x1b'), std::string::npos);
}

TEST_F(ExportCommand, MultiOperatorLogNamesTheOperatorsOfTheFolderSettings) {
  std::string log = FixtureLog();
  const std::string entry = "Entry    : SOMB-CW-LP";
  log.replace(log.find(entry), entry.size(), "Entry    : MOMB");
  WriteFileBytes("DL1ABC.log", log);
  // With a DXCC list present there is no message about a missing one, which the case expecting an
  // empty error output depends on.
  WriteFileBytes("DXCC.lst", "2 LU,JA,K,UA9,\r\n");
  struct Case {
    const char* settings;  // kolvarn.cfg, or none
    const char* operators_line;  // empty: no OPERATORS line
    const char* warning;         // empty: nothing said
  } cases[] = {
      {nullptr, "", "MOMB needs the operators: no OPERATORS line written"},
      {"CODEPAGE = 437\r\noperators = dl1abc, DL2XYZ @DK0XX\r\n", "OPERATORS: DL1ABC DL2XYZ @DK0XX", ""},
      {"OPERATORS = DL1ABC Hans\r\n", "", "kolvarn.cfg line 1: OPERATORS is not a list of calls, ignored"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings != nullptr ? c.settings : "no kolvarn.cfg");
    ::unlink("kolvarn.cfg");
    // The settings file of the previous case has been removed above, so a null entry really runs
    // without one.
    if (c.settings != nullptr) WriteFileBytes("kolvarn.cfg", c.settings);
    const Result r = Run({"cabrillo", "DL1ABC.log"});
    EXPECT_EQ(r.status, kExportOk);
    EXPECT_NE(r.out.find("CATEGORY-OPERATOR: MULTI-OP\r\n"), std::string::npos);
    EXPECT_NE(r.out.find("CATEGORY-TRANSMITTER: ONE\r\n"), std::string::npos);
    if (*c.operators_line != '\0') {
      EXPECT_NE(r.out.find(std::string("\r\n") + c.operators_line + "\r\n"), std::string::npos) << r.out;
    } else {
      EXPECT_EQ(r.out.find("OPERATORS:"), std::string::npos) << r.out;
    }
    // The fixture's SSB QSOs contradict no MOMB entry: only the operators are told.
    if (*c.warning != '\0') {
      EXPECT_NE(r.err.find(c.warning), std::string::npos) << r.err;
    } else {
      // Nothing at all may be said here, so a stray warning of another kind fails this case too.
      EXPECT_EQ(r.err, "");
    }
  }
}

// Blanks, tabs and commas separate calls, a semicolon does not, and the result is in capitals with
// single blanks. One bad word refuses the whole list: Hans has no digit, 599 no letter, and the
// last entry is 14 characters long. A list with no call in it is refused as well.
TEST(ExportCabrillo, OperatorsAreCallsAsCabrilloListsThem) {
  struct Case {
    const char* written;
    const char* list;  // null: refused
  } cases[] = {
      {"DL1ABC", "DL1ABC"},
      {"dl1abc,dl2xyz", "DL1ABC DL2XYZ"},
      {"  DL1ABC   @DK0XX\t", "DL1ABC @DK0XX"},
      {"OH0/UA3ABC/P", "OH0/UA3ABC/P"},
      {"", nullptr},
      {" , ", nullptr},
      {"DL1ABC Hans", nullptr},
      {"DL1ABC 599", nullptr},
      {"DL1ABC;DL2XYZ", nullptr},
      {"DL1ABCDEFGHIJK", nullptr},
  };
  for (const Case& c : cases) {
    const std::optional<std::string> got = ParseOperators(c.written);
    if (c.list == nullptr) {
      EXPECT_FALSE(got.has_value()) << c.written;
    } else {
      // The substitute text matches no expected list, so a wrong refusal shows up as a readable
      // mismatch instead of an access to an empty optional.
      EXPECT_EQ(got.value_or("(refused)"), c.list) << c.written;
    }
  }
  ExportLog log;
  log.Head.Station = "UA3DX";
  log.Head.Entry = "SOMB-CW";
  EXPECT_NE(FormatCabrillo(log, 0).find("\r\nOPERATORS: UA3DX\r\n"), std::string::npos)
      << "a single operator is the station";
  EXPECT_NE(FormatCabrillo(log, 0, "UA3XYZ").find("\r\nOPERATORS: UA3XYZ\r\n"), std::string::npos)
      << "unless another call operated it";
  log.Head.Entry = "MOMB";
  // With several operators the station's call is no answer, so without a given list the line is
  // left out.
  EXPECT_EQ(FormatCabrillo(log, 0).find("OPERATORS:"), std::string::npos);
}

TEST_F(ExportCommand, UnreadableLogIsAFileError) {
  WriteFileBytes("DL1ABC.log", FixtureLog());
  // Root may read a file whatever its mode, so the chmod below would have no effect for it. The
  // object has to live until the command has run, and the test is skipped where permissions still
  // do not bind.
  const PermissionsBindRoot as_a_user;
  if (!as_a_user.binds()) GTEST_SKIP() << "root's file capabilities cannot be dropped here";
  ::chmod("DL1ABC.log", 0);
  const Result r = Run({"adif", "DL1ABC.log"});
  EXPECT_EQ(r.status, kExportFileError);
  EXPECT_NE(r.err.find("Permission denied"), std::string::npos) << r.err;
}

TEST_F(ExportCommand, HelpAndVersionGoToStandardOutput) {
  Result r = Run({"--help"});
  EXPECT_EQ(r.status, kExportOk);
  EXPECT_NE(r.out.find("Usage: kolvarn-export"), std::string::npos);
  EXPECT_NE(r.out.find("cabrillo"), std::string::npos);
  EXPECT_TRUE(r.err.empty());
  r = Run({"--version"});
  EXPECT_EQ(r.status, kExportOk);
  // Exactly one line, so a script can read the version from it.
  EXPECT_EQ(r.out, std::string("kolvarn-export ") + KOLVARN_VERSION + "\n");
}

TEST_F(ExportCommand, ExportsBothFormatsAndSaysWhenDxccListIsMissing) {
  ::mkdir("contest", 0755);
  WriteFileBytes("contest/DL1ABC.log", FixtureLog());
  // The log lies in a subfolder to show that the DXCC list is looked for beside the log and not in
  // the current directory.
  Result r = Run({"cabrillo", "contest/DL1ABC.log"});
  EXPECT_EQ(r.status, kExportOk);
  // rfind with position 0 can match only at the very start, so this checks what the output begins
  // with.
  EXPECT_EQ(r.out.rfind("START-OF-LOG: 3.0\r\n", 0), 0u);
  EXPECT_NE(r.err.find("contest/DXCC.lst not found"), std::string::npos) << r.err;
  WriteFileBytes("contest/DXCC.lst", "2 K,W,N,AA,\r\n");
  r = Run({"cabrillo", "contest/DL1ABC.log"});
  EXPECT_EQ(r.status, kExportOk);
  // The fixture's CW entry holds SSB QSOs: that alone is told.
  EXPECT_EQ(r.err, "kolvarn-export: contest/DL1ABC.log: entry category SOMB-CW-LP is CW only, "
                   "but 2 QSOs are SSB (the first on line 19)\n");
  // "--" ends the options, and what follows is taken as the file name. The ADIF export of the same
  // log says nothing about the entry category, so the error output is empty.
  r = Run({"adif", "--", "contest/DL1ABC.log"});
  EXPECT_EQ(r.status, kExportOk);
  EXPECT_NE(r.out.find("<CALL:6>JA1ABC"), std::string::npos);
  EXPECT_TRUE(r.err.empty()) << r.err;
}

TEST_F(ExportCommand, AFailedWriteIsNotReportedAsSuccess) {
  WriteFileBytes("DL1ABC.log", FixtureLog());
  // Run always collects output in a string, which cannot fail, so this test calls the command
  // directly with a stream that does. The log itself is good: the error status can only come from
  // checking the stream after writing.
  FailingBuffer buffer;
  std::ostream out(&buffer);
  std::ostringstream err;
  EXPECT_EQ(RunExportCommand({"adif", "DL1ABC.log"}, out, err), kExportFileError);
  EXPECT_NE(err.str().find("cannot write"), std::string::npos);
}

}  // namespace
}  // namespace kolvarn
