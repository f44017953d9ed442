/*
 * Checks the text layout of a contest log: the file name made from the own call, the head, the
 * fixed-column QSO line and its shorter summary, and the reading of a head back into the setup.
 * The formatting tests build values in memory and compare strings, while the LogFileTest ones work
 * with files on disk and scripted keys. The log's name comes from program.setup.OwnCall, so that
 * call must be set before a head is written or read.
 */
#include "logfile/log_format.h"
#include "logfile/qso_log.h"
#include "rules/bands.h"
#include "logfile/text_columns.h"
#include "setup/log_head_prompts.h"

#include <gtest/gtest.h>

#include "platform/files.h"
#include "platform/keys.h"
#include "scenario.h"

namespace kolvarn {
namespace {

using testing::CrLfLines;
using testing::ReadFileOrEmpty;
using testing::Scenario;
using testing::WriteFileBytes;

// A '/' would read as a folder in the path, so it becomes '-', and the call is cut to eight
// characters: "UA1ABCD/P" has nine, loses its P and gives "UA1ABCD-". The log and its backup share
// that name and differ in the extension.
TEST(LogFileName, CutsToEightAndReplacesSlashes) {
  struct Case {
    const char* call;
    const char* name;
  } cases[] = {
      {"DL1ABC", "DL1ABC"},       {"UA1ABC/P", "UA1ABC-P"}, {"UA1ABCD/P", "UA1ABCD-"},
      {"F/UA1ABCDE", "F-UA1ABC"}, {"RA1ABCDEFG", "RA1ABCDE"},
  };
  for (const Case& c : cases) {
    StationSetup setup;
    setup.OwnCall = c.call;
    EXPECT_EQ(LogFileName(setup), c.name) << c.call;
    EXPECT_EQ(LogFilePath(setup), std::string(c.name) + ".log");
    EXPECT_EQ(BackupFilePath(setup), std::string(c.name) + ".bak");
  }
}

// The blank second address is left out, while an unset club, equipment, antennae or comments item
// still gets its label, with no blank after the colon.
TEST(LogHeader, HoldsEveryItemWithCrLfAndOnlyTheFilledAddresses) {
  StationSetup setup;
  setup.OwnCall = "UA1ABC";
  setup.EntryCategory = "SO-CW";
  setup.OperatorName = "Ivan Petrov";
  setup.Email = "ivan@example.org";
  setup.Address = {"Nevsky 1", "", "St. Petersburg"};
  const std::string rule(75, '-');
  const std::vector<std::string> expected = {
      "<START-OF-HEAD>",
      "Contest  : KOLVARN DX CONTEST",
      "Station  : UA1ABC",
      "Entry    : SO-CW",
      "Name     : Ivan Petrov",
      "E-mail   : ivan@example.org",
      "Address  : Nevsky 1",
      "Address  : St. Petersburg",
      "Club     :",
      "Equipment:",
      "Antennae :",
      "Comments :",
      "<END-OF-HEAD>",
      rule,
      "DATE        BAND MODE  UT    STATION      SENT      RCVD     DXCC  OBL  PTS",
      rule,
      "<START-OF-LOG>",
  };
  const std::string head = FormatLogHeader(setup);
  EXPECT_EQ(CrLfLines(head), expected);
  EXPECT_TRUE(head.ends_with("<START-OF-LOG>\r\n"));
  EXPECT_EQ(head.find('\n'), head.find("\r\n") + 1) << "every line end is CR LF";
}

// A QSO as logging builds it: band and mode labelled by their index.
struct QsoFields {
  std::string date, year;
  int band, mode;
  std::string hour, minute, call, sent, rcvd, dxcc, oblast, points;
  Qso Make() const {
    Qso q;
    // Date carries the year as well, as in "MAR.17.2001". Points come already right-aligned in two
    // characters, such as " 5" or "10".
    q.Date = date + "." + year;
    q.Year = year;
    q.Band = band;
    q.BandLabel = std::string(PaddedBandLabel(band));
    q.Mode = mode;
    q.ModeLabel = std::string(ModeLabel(mode));
    q.Time = hour + ":" + minute;
    q.Call = call;
    q.Sent = sent;
    q.Rcvd = rcvd;
    q.Dxcc = dxcc;
    q.Oblast = oblast;
    q.Points = points;
    return q;
  }
};

// The cases vary what would shift a column if padding were wrong: band labels, call lengths,
// three- and four-character exchanges, empty DXCC and oblast fields. Mode 1 is CW with the report
// 599; mode 2 is SB with 59 and a blank to keep the width.
TEST(QsoLine, FieldsStandInTheirColumns) {
  struct Case {
    QsoFields f;
    const char* line;
    const char* summary;
  } cases[] = {
      {{"MAR.17", "2001", 4, 1, "12", "05", "DL2XYZ", "001", "005", "DL", "", " 5"},
       "MAR.17.2001  14   CW  12:05  DL2XYZ       599 001   599 005   DL         5",
       "MAR.1714  CW 12:05 DL2XYZ       001  005   5 DL     "},
      {{"DEC.31", "2002", 3, 2, "23", "59", "UA1ABC/QRP", "MA", "SP ?", "", "  ", " 3"},
       "DEC.31.2002  7    SB  23:59  UA1ABC/QRP   59  MA    59  SP ?             3",
       "DEC.317   SB 23:59 UA1ABC/QRP   MA   SP ?  3        "},
      {{"JAN.01", "2003", 1, 1, "00", "00", "UA9XYZ", "0012", "MA", "UA9", "MA", "10"},
       "JAN.01.2003  1.8  CW  00:00  UA9XYZ       599 0012  599 MA    UA9   MA  10",
       "JAN.011.8 CW 00:00 UA9XYZ       0012 MA   10 UA9  MA"},
      {{"FEB.02", "2003", 6, 2, "08", "30", "K1AB", "123", "45", "", "", " -"},
       "FEB.02.2003  28   SB  08:30  K1AB         59  123   59  45               -",
       "FEB.0228  SB 08:30 K1AB         123  45    -        "},
  };
  for (const Case& c : cases) {
    const std::string line = FormatLogLine(c.f.Make());
    const std::string summary = FormatSummaryLine(c.f.Make());
    EXPECT_EQ(line, c.line);
    EXPECT_EQ(line.size(), 74u);
    EXPECT_EQ(summary, c.summary);
    // The summary has no year and no reports and puts the points ahead of the DXCC and oblast,
    // which is how 74 characters shrink to 52.
    EXPECT_EQ(summary.size(), 52u);
    // The two lines carry the same call and exchanges in their own columns.
    EXPECT_EQ(line.substr(29, 12), summary.substr(19, 12));
    EXPECT_EQ(line.substr(46, 4), summary.substr(32, 4));
    EXPECT_EQ(line.substr(56, 4), summary.substr(37, 4));
    EXPECT_EQ(line.substr(72, 2), summary.substr(42, 2));
  }
}

// Every named column reads back, from both lines, exactly the field written into it.
TEST(QsoLine, EveryNamedColumnReadsBackItsField) {
  // The call fills all 12 characters of its column and both exchanges fill their four, so a column
  // that starts or ends one off would lose a character. The two-letter DXCC label shows the blanks
  // that pad its column.
  const QsoFields f{"NOV.30", "2004", 5, 2, "21", "47", "OH2/DL1ABCDE", "0123",
                    "KA ?", "OH", "KA", "10"};
  const std::string line = FormatLogLine(f.Make());
  const std::string summary = FormatSummaryLine(f.Make());
  struct Case {
    const char* name;
    const std::string& text;
    Column column;
    std::string_view field;
  } cases[] = {
      {"date", line, qso_line::kDate, f.date},
      {"year", line, qso_line::kYear, f.year},
      {"band", line, qso_line::kBand, "21 "},
      {"mode", line, qso_line::kMode, "SB"},
      {"hour", line, qso_line::kHour, f.hour},
      {"minute", line, qso_line::kMinute, f.minute},
      {"call", line, qso_line::kCall, f.call},
      {"sent report", line, qso_line::kSentReport, "59  "},
      {"sent", line, qso_line::kSent, f.sent},
      {"received report", line, qso_line::kRcvdReport, "59  "},
      {"received", line, qso_line::kRcvd, f.rcvd},
      {"dxcc", line, qso_line::kDxcc, "OH  "},
      {"oblast", line, qso_line::kOblast, f.oblast},
      {"points", line, qso_line::kPoints, f.points},
      {"date and year", line, qso_line::kDateAndYear, "NOV.30.2004"},
      {"time", line, qso_line::kTime, "21:47"},
      {"summary date", summary, summary_line::kDate, f.date},
      {"summary band", summary, summary_line::kBand, "21 "},
      {"summary mode", summary, summary_line::kMode, "SB"},
      {"summary hour", summary, summary_line::kHour, f.hour},
      {"summary minute", summary, summary_line::kMinute, f.minute},
      {"summary call", summary, summary_line::kCall, f.call},
      {"summary sent", summary, summary_line::kSent, f.sent},
      {"summary received", summary, summary_line::kRcvd, f.rcvd},
      {"summary points", summary, summary_line::kPoints, f.points},
      {"summary dxcc", summary, summary_line::kDxcc, "OH  "},
      {"summary oblast", summary, summary_line::kOblast, f.oblast},
      {"summary time", summary, summary_line::kTime, "21:47"},
  };
  for (const Case& c : cases) EXPECT_EQ(ColumnView(c.text, c.column), c.field) << c.name;
  EXPECT_EQ(line.size(), qso_line::kLength);
  EXPECT_EQ(summary.size(), summary_line::kLength);
  // A line that ends early reads blanks where its columns would be.
  EXPECT_EQ(ColumnText(summary.substr(0, 20), summary_line::kCall), "O           ");
  // The full column width comes back whatever the text holds: four blanks from no text, and above,
  // where the 20 characters end with the call's first letter at offset 19, that letter and eleven
  // blanks.
  EXPECT_EQ(ColumnText("", summary_line::kRcvd), "    ");
}

TEST(QsoLine, AnOverlongFieldIsCutAt78) {
  const QsoFields f{"MAR.17", "2001", 4, 1, "1234", "5678", "DL2XYZ", "001", "005", "", "", " 5"};
  EXPECT_EQ(FormatLogLine(f.Make()).size(), 78u);
}

// The label is matched from its first character: "144" counts as 14 and gives 4, while " 14" does
// not match. An unknown, empty or too short label falls back to band 1, the same answer as for
// "1.8".
TEST(BandFromLabel, KnowsMetresAndMegahertz) {
  struct Case {
    const char* label;
    int band;
  } cases[] = {{"1.8", 1}, {"160", 1}, {"3.5", 2}, {"80", 2},  {"7  ", 3}, {"7", 3},
               {"40", 3},  {"14 ", 4}, {"20", 4},  {"21 ", 5}, {"15", 5},  {"28 ", 6},
               {"10", 6},  {"50", 1},  {"", 1},    {"2", 1},   {" 14", 1}, {"144", 4}};
  for (const Case& c : cases) EXPECT_EQ(BandFromLabel(c.label), c.band) << '"' << c.label << '"';
}

class LogFileTest : public Scenario {
 protected:
  void SetUp() override { program.setup.OwnCall = "UA1ABC"; }
  void EnterKeys(std::initializer_list<testing::Key> keys) {
    for (const testing::Key& k : keys) fake.Press(k);
  }
};

TEST_F(LogFileTest, WriteLogHeaderReplacesAnyFileOfThatName) {
  WriteFileBytes("UA1ABC.log", "old content that must go\r\n");
  WriteLogHeader(program);
  EXPECT_EQ(ReadFileOrEmpty("UA1ABC.log"), FormatLogHeader(program.setup));
}

TEST_F(LogFileTest, ReadLogHeaderRestoresTheStationData) {
  StationSetup old;
  old.ContestName = "KOLVARN DX CONTEST 2001";
  old.OwnCall = "UA1ABC";
  old.OperatorName = "Ivan";
  old.Email = "ivan@example.org";
  old.Address = {"Line one", "Line two", "Line three"};
  old.EntryCategory = "SO-SSB";
  WriteFileBytes("UA1ABC.log", FormatLogHeader(old) +
                                   "MAR.17.2001  14   CW  12:05  DL2XYZ       599 001   599 005"
                                   "   DL          5\r\n");
  // Both fields get a value before reading, so the checks can tell what it changes: the category
  // stays, and the score goes on from 2 instead of starting afresh. The three address lines
  // together add one point, not three.
  program.setup.EntryCategory = "A-MIX";
  program.progress.SetupScore = 2;
  ReadLogHeader(program);
  EXPECT_TRUE(program.progress.LogExists);
  EXPECT_EQ(program.setup.ContestName, "KOLVARN DX CONTEST 2001");
  EXPECT_EQ(program.setup.OperatorName, "Ivan");
  EXPECT_EQ(program.setup.Email, "ivan@example.org");
  EXPECT_EQ(program.setup.Address[2], "Line three");
  EXPECT_EQ(program.setup.EntryCategory, "A-MIX") << "the entry line is not read back";
  EXPECT_EQ(program.progress.SetupScore, 5) << "2 + name + e-mail = 4, which the first address turns into 5";
}

// A label is also found in the middle of a line: the Comments line holds the word Contest, so it
// replaces FIRST with everything after its own first colon. The fourth address is dropped, and the
// name below the rule is not reached.
TEST_F(LogFileTest, ReadLogHeaderQuirksOfTheMatching) {
  WriteFileBytes("UA1ABC.log",
                 "<START-OF-HEAD>\r\n"
                 "Contest  : FIRST\r\n"
                 "Station  : UA1 ABC\r\n"
                 "Comments : Contest :  from the comments\r\n"
                 "Address  : aaaa\r\nAddress  : bbbb\r\nAddress  : cccc\r\nAddress  : dddd\r\n"
                 "Addr: short\r\n"
                 "-----\r\n"
                 "Name     : after the rule\r\n");
  program.setup.OwnCall = "UA1ABC";
  ReadLogHeader(program);
  EXPECT_EQ(program.setup.OwnCall, "UA1ABC") << "blanks inside the call are removed";
  EXPECT_EQ(program.setup.ContestName, "Contest :  from the comments")
      << "the text after the line's first colon";
  EXPECT_EQ(program.setup.Address[0], "aaaa");
  EXPECT_EQ(program.setup.Address[2], "cccc") << "only the first three addresses";
  EXPECT_EQ(program.setup.OperatorName, "") << "reading stops at the first rule";
  EXPECT_EQ(program.progress.SetupScore, 0);
}

// The 13-character station is not taken over and ends the reading, so the name and e-mail below it
// are ignored too. The score starts at 3 to show that it is put back to 0, yet the log still
// counts as existing.
TEST_F(LogFileTest, ReadLogHeaderStopsAtAnOverlongStation) {
  WriteFileBytes("UA1ABC.log",
                 "Station  : UA1ABCDEFGHIJ\r\nName     : Ivan\r\nE-mail   : x@y\r\n");
  program.progress.SetupScore = 3;
  ReadLogHeader(program);
  EXPECT_EQ(program.setup.OwnCall, "UA1ABC");
  EXPECT_EQ(program.setup.OperatorName, "");
  EXPECT_EQ(program.progress.SetupScore, 0);
  EXPECT_TRUE(program.progress.LogExists);
}

// A damaged head (or MOLV.ini) can hand over a call with a NUL byte. The file
// system would end the name there, so the log of "DL\0ABC" would be written over
// any file named "DL"; the NUL is replaced like a '/'.
TEST_F(LogFileTest, ANulInTheOwnCallNamesNoOtherFile) {
  // The length is spelled out because a literal taken as a C string would end at its NUL: 11
  // characters of label, 6 of call and 2 of line end make 19.
  WriteFileBytes("UA1ABC.log", std::string("Station  : DL\0ABC\r\n", 19));
  WriteFileBytes("DL", "not a log");
  ReadLogHeader(program);
  ASSERT_EQ(program.setup.OwnCall, std::string("DL\0ABC", 6));
  // Only the file name swaps the NUL for '-'; the call in the setup keeps it.
  EXPECT_EQ(LogFileName(program.setup), "DL-ABC");
  WriteLogHeader(program);
  EXPECT_EQ(ReadFileOrEmpty("DL"), "not a log");
  EXPECT_EQ(ReadFileOrEmpty("DL-ABC.log"), FormatLogHeader(program.setup));
}

// With no log on disk the head reader asks. The letters x and q and the F1 key are passed over and
// y confirms, which leaves no key pending; LogExists starts true so that false shows it was set.
TEST_F(LogFileTest, MissingLogAsksAndOnlyEnterOrYesConfirms) {
  program.progress.LogExists = true;
  Type("xq");
  PressExt(key::kF1);
  Type("y");
  ReadLogHeader(program);
  EXPECT_FALSE(program.progress.LogExists);
  EXPECT_EQ(fake.PendingKeys(), 0u);
  EXPECT_EQ(fake.TextAt(16, 6, 39), std::string(39, ' ')) << "the prompt is cleared";
}

TEST_F(LogFileTest, MissingLogPromptTextAndAltX) {
  // The n is no refusal: it is passed over, and the way out is Alt+X.
  Type("n");
  PressExt(key::kAltX);
  try {
    ReadLogHeader(program);
    FAIL() << "Alt+X must end the program";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.code, 0);
  }
  EXPECT_EQ(fake.Row(1), std::string(80, ' ')) << "the screen is cleared";
}

TEST_F(LogFileTest, MissingLogPromptIsShownWhileWaiting) {
  Press(key::kTab);  // ignored; the script then runs dry inside the prompt
  EXPECT_THROW(ReadLogHeader(program), ProgramExit);
  EXPECT_EQ(fake.TextAt(16, 6, 28), "UA1ABC log is not found. OK?");
  EXPECT_EQ(fake.FgAt(16, 6), 7);
}

struct SentCase {
  // Becomes part of the gtest name, so it must be unique and made of letters and digits.
  const char* name;
  bool fixed;
  const char* start;
  std::vector<testing::Key> keys;
  const char* sent;
  int serial;  // -1: unchanged
};
// gtest shows a case by its name instead of its bytes.
void PrintTo(const SentCase& c, std::ostream* os) { *os << c.name; }

class AskSentExchangeTest : public LogFileTest, public ::testing::WithParamInterface<SentCase> {};

TEST_P(AskSentExchangeTest, EditsAndSettlesTheSentExchange) {
  const SentCase& c = GetParam();
  program.contest.FixedExchange = c.fixed;
  program.setup.SentNumber = c.start;
  // 777 marks a serial left untouched: a numeric exchange must replace it with its own value, as
  // "001" gives 1, while a fixed exchange has no number and must leave it.
  program.op.SentSerial = 777;
  for (const testing::Key& k : c.keys) fake.Press(k);
  AskSentExchange(program);
  EXPECT_EQ(program.setup.SentNumber, c.sent);
  EXPECT_EQ(program.op.LastSent, c.sent);
  EXPECT_EQ(program.op.SentSerial, c.serial < 0 ? 777 : c.serial);
  EXPECT_EQ(fake.TextAt(5, 14, 8), "Sent Nr:");
  EXPECT_EQ(fake.PendingKeys(), 0u);
}

const testing::Key kCr{13};
const testing::Key kBs{8};
const testing::Key kEscKey{27};
testing::Key Ch(char c) { return testing::Key{static_cast<uint8_t>(c)}; }
testing::Key Ext(uint8_t code) { return testing::Key::Ext(code); }

// EditingKeys goes step by step: Home and Del turn "123" into "23", 9 makes "923", End and
// backspace leave "92", Left and 5 insert to "952", Right and 0 give "9520", and Up, Tab and line
// feed do nothing. In CrOnEmptyDoesNothing Esc empties the field, the first Enter is refused and 7
// with Enter is taken. In the four-digit case the letter a and the fifth digit are dropped; a
// fixed exchange drops digits and a third letter, and turns letters to capitals.
INSTANTIATE_TEST_SUITE_P(
    Cases, AskSentExchangeTest,
    ::testing::Values(
        SentCase{"KeepsTheOfferedNumber", false, "001", {kCr}, "001", 1},
        SentCase{"AtMostFourDigitsNoLetters", false, "", {Ch('1'), Ch('a'), Ch('2'), Ch('3'),
                 Ch('4'), Ch('5'), kCr}, "1234", 1234},
        SentCase{"CrOnEmptyDoesNothing", false, "12", {kEscKey, kCr, Ch('7'), kCr}, "7", 7},
        SentCase{"DownFinishesToo", false, "5", {Ext(key::kDown)}, "5", 5},
        SentCase{"CutAtTheFirstBlank", false, "12 4", {kCr}, "12", 12},
        SentCase{"EditingKeys", false, "123", {Ext(key::kHome), Ext(key::kDel), Ch('9'),
                 Ext(key::kEnd), kBs, Ext(key::kLeft), Ch('5'), Ext(key::kRight), Ch('0'),
                 Ext(key::kUp), Ch('\t'), Ch('\n'), kCr}, "9520", 9520},
        SentCase{"FixedTakesTwoLettersNoDigits", true, "", {Ch('m'), Ch('1'), Ch('a'), Ch('x'),
                 kCr}, "MA", -1},
        SentCase{"FixedKeepsItsOblast", true, "SP", {kCr}, "SP", -1}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(LogFileTest, AskSentExchangeAltXEnds) {
  PressExt(key::kAltX);
  try {
    AskSentExchange(program);
    // Reached only if Alt+X did not throw; without it a normal return would pass.
    FAIL();
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.code, 0);
  }
}

}  // namespace
}  // namespace kolvarn
