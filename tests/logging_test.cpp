/*
 * Follows a QSO from a filled entry line to the log file, the summary list, the counters and the
 * rate, and checks what happens when the file cannot be written. Most tests fill the entry
 * directly and call LogQso, then read the result back from disk; the last ones go through
 * EndLoopTurn or typed keys. The file, the list and the counters are separate records of the same
 * QSOs, and the list may stop growing while the other two go on.
 */
#include "core/logging.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>

#include "actions/entry_actions.h"
#include "core/main_loop.h"
#include "display/entry_fields.h"
#include "logfile/log_format.h"
#include "logfile/qso_log.h"
#include "logfile/replay.h"
#include "platform/keys.h"
#include "rules/call_analysis.h"
#include "rules/reference_files.h"
#include "setup/reference_loading.h"
#include "contest_fixture.h"
#include "scenario.h"
#include "screen/layout.h"

namespace kolvarn {
namespace {

using testing::CrLfLines;
using testing::ReadFileOrEmpty;
using testing::Scenario;
using testing::SummaryLineOf;

// A program ready to log: own call, clock texts, a fresh log with its head.
class LoggingTest : public Scenario {
 protected:
  // The own call comes first because WriteLogHeader takes the file name from it. The clock texts
  // go into the line, while ShownMinute picks the rate slot; a test that changes one does not
  // change the other.
  void SetUp() override {
    program.setup.OwnCall = "DL1ABC";
    program.contest.SummaryCapacity = kSummaryMax;
    program.clock.DateText = "MAR.17";
    program.clock.YearText = "2001";
    program.clock.HourText = "12";
    program.clock.MinuteText = "34";
    program.clock.ShownMinute = 34;
    WriteLogHeader(program);
  }
  // Fills the fields directly, with no key handling or call analysis. The sent number is set
  // afresh by each call, so QSOs entered without one all carry 001.
  void Enter(std::string call, std::string rcvd, std::string sent = "001") {
    program.entry.Call = std::move(call);
    program.entry.Rcvd = std::move(rcvd);
    program.setup.SentNumber = std::move(sent);
  }
  std::vector<std::string> QsoLines() {
    std::vector<std::string> lines = CrLfLines(ReadFileOrEmpty("DL1ABC.log"));
    const auto start = std::find(lines.begin(), lines.end(), "<START-OF-LOG>");
    EXPECT_NE(start, lines.end());
    // Drops the head up to and including the marker. Without a marker start is end(), where adding
    // 1 would step past the vector, so everything is dropped and the result is empty.
    lines.erase(lines.begin(), start + (start == lines.end() ? 0 : 1));
    return lines;
  }
};

// A '?' can stand for the missing digit, so "K?" and "U?A" pass, but alone it fails, as do digits
// or slashes by themselves.
TEST_F(LoggingTest, CallLooksValidNeedsADigitAndALetter) {
  struct Case {
    const char* call;
    bool valid;
  } cases[] = {{"UA1AAA", true}, {"UAAAA", false}, {"1234", false}, {"U?A", true},
               {"//", false},    {"A/1", true},    {"?", false},    {"K?", true}};
  for (const Case& c : cases) {
    // Each case starts from a cleared query window, or the CALL? of the case before would still be
    // there to be found.
    fake.screen().Window(44, 21, 53, 21);
    fake.screen().TextBackground(7);
    fake.screen().ClrScr();
    program.entry.Call = c.call;
    EXPECT_EQ(CallLooksValid(program), c.valid) << c.call;
    EXPECT_EQ(fake.TextIn(area::kCallQuery, 1, 6), c.valid ? "      " : "CALL? ") << c.call;
    if (!c.valid) {
      EXPECT_EQ(fake.FgIn(area::kCallQuery), 4);
      EXPECT_EQ(fake.BgIn(area::kCallQuery), 7);
    }
  }
  program.entry.Call.clear();
  EXPECT_FALSE(CallLooksValid(program));
  EXPECT_EQ(fake.TextIn(area::kCallQuery, 1, 5), "     ") << "an empty call fails without a message";
}

TEST_F(LoggingTest, LogQsoAppendsTheLineAndItsSummary) {
  Enter("DL2XYZ", "5", "017");
  LogQso(program);
  const std::vector<std::string> lines = QsoLines();
  ASSERT_EQ(lines.size(), 1u);
  // The typed "5" is logged as 005. No AnalyseCall has run here, so DXCC and oblast are blank and
  // the points show as '-'.
  EXPECT_EQ(lines[0], "MAR.17.2001  14   CW  12:34  DL2XYZ       599 017   599 005              -");
  ASSERT_EQ(program.contest.QsoSummaryList.size(), 1u);
  EXPECT_EQ(SummaryLineOf(program, 0),
            "MAR.1714  CW 12:34 DL2XYZ       017  005   -        ");
  EXPECT_TRUE(ReadFileOrEmpty("DL1ABC.log").ends_with(lines[0] + "\r\n"));
  EXPECT_EQ(program.entry.Call, "DL2XYZ") << "the entry line is left as typed";
  EXPECT_EQ(program.setup.SentNumber, "017");
}

// A number below three digits gets leading zeros, four digits and letters stay as they are, and
// the result is padded to the column's four characters: "5" becomes "005" and then "005 ". List
// and file must hold the same text.
TEST_F(LoggingTest, ReceivedExchangeIsNormalised) {
  struct Case {
    const char* rcvd;
    const char* logged;
  } cases[] = {{"5", "005 "}, {"57", "057 "}, {"123", "123 "}, {"1234", "1234"},
               {"MA", "MA  "}, {"0", "000 "}};
  for (const Case& c : cases) {
    Enter("DL2XYZ", c.rcvd);
    LogQso(program);
    EXPECT_EQ(program.contest.QsoSummaryList.back().Rcvd, c.logged) << c.rcvd;
    EXPECT_EQ(QsoLines().back().substr(56, 4), c.logged) << c.rcvd;
  }
}

// A QSO handed to the log with a blank exchange reads back with the exchange
// missing, never with the DXCC label taken for it.
TEST_F(LoggingTest, ABlankExchangeIsLoggedSoThatItReadsBack) {
  testing::PrepareContest(program, "DL1ABC");
  Enter("JA1XYZ", "");
  LogQso(program);
  const std::string line = QsoLines().back();
  EXPECT_EQ(line.substr(56, 4), "?   ");
  EXPECT_EQ(line.substr(62, 4), "JA  ");
  const std::optional<Qso> read = ParseQsoLine(line, Qso{});
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->Rcvd, "?   ");
}

TEST_F(LoggingTest, CountersFollowBandModeAndLoggingMode) {
  Enter("DL2XYZ", "005");
  LogQso(program);
  program.setup.Mode = kSsb;
  program.setup.Band = 6;
  // MinuteText still says 34, so the count below follows ShownMinute. Both checked slots fit
  // minute % 10 + 1: 34 gives 5 and 40 gives 1.
  program.clock.ShownMinute = 40;
  Enter("DL3XYZ", "006");
  LogQso(program);
  // Index 7 holds the sums over the bands, next to 4 and 6 for the bands used here; being a
  // reference, it also shows the WRITELOG QSO logged later.
  const auto& score = program.contest.BandScore;
  EXPECT_EQ(score[4].QsosCw, 1);
  EXPECT_EQ(score[6].QsosSsb, 1);
  EXPECT_EQ(score[7].QsosCw, 1);
  EXPECT_EQ(score[7].QsosSsb, 1);
  EXPECT_EQ(program.contest.MinuteQsoCounts[5], 1) << "minute 34 counts in slot 5";
  EXPECT_EQ(program.contest.MinuteQsoCounts[1], 1) << "minute 40 counts in slot 1";
  EXPECT_EQ(QsoLines().back().substr(13, 9), "28   SB  ");
  EXPECT_EQ(QsoLines().back().substr(42, 4), "59  ");

  program.setup.LoggingMode = kWritelog;
  Enter("DL4XYZ", "007");
  LogQso(program);
  EXPECT_EQ(program.contest.MinuteQsoCounts[1], 1) << "WRITELOG leaves the rate alone";
  EXPECT_EQ(score[7].QsosSsb, 2);
}

TEST_F(LoggingTest, FullSummaryListStillLogsTheQso) {
  program.contest.SummaryCapacity = 1;
  Enter("DL2XYZ", "005");
  LogQso(program);
  Enter("DL3XYZ", "006");
  LogQso(program);
  EXPECT_EQ(QsoLines().size(), 2u);
  EXPECT_EQ(program.contest.QsoSummaryList.size(), 1u);
  EXPECT_EQ(program.contest.BandScore[7].QsosCw, 2);
}

// The serial stays within 1 to 9999: a step down from 1 and one up from 9999 change nothing. A
// step of 0 only shows the number again. The text has at least three digits.
TEST_F(LoggingTest, StepSentNumberKeepsTheBoundsAndShowsTheNumber) {
  struct Case {
    uint16_t serial;
    int delta;
    uint16_t expected;
    const char* text;
  } cases[] = {{1, +1, 2, "002"},     {9, +1, 10, "010"},      {99, +1, 100, "100"},
               {9999, +1, 9999, "9999"}, {1, -1, 1, "001"},     {58, -1, 57, "057"},
               {123, 0, 123, "123"},   {0, +1, 1, "001"},      {9998, +1, 9999, "9999"}};
  for (const Case& c : cases) {
    program.op.SentSerial = c.serial;
    StepSentNumber(program, c.delta);
    EXPECT_EQ(program.op.SentSerial, c.expected) << c.serial << " " << c.delta;
    EXPECT_EQ(program.setup.SentNumber, c.text);
    EXPECT_EQ(fake.TextIn(area::kSentWindow, 1, 5), (std::string(c.text) + "     ").substr(0, 5));
    EXPECT_EQ(fake.BgAt(37, 21), 7);
  }
}

TEST_F(LoggingTest, FixedExchangeIsNeverStepped) {
  program.contest.FixedExchange = true;
  program.setup.SentNumber = "MA";
  program.op.SentSerial = 5;
  for (int delta : {+1, -1, 0}) {
    StepSentNumber(program, delta);
    EXPECT_EQ(program.setup.SentNumber, "MA");
    EXPECT_EQ(program.op.SentSerial, 5);
    EXPECT_EQ(fake.TextIn(area::kSentWindow, 1, 3), "MA ");
  }
}

TEST_F(LoggingTest, ADupeIsLoggedUnscoredButCounted) {
  testing::CopyDataFile("DXCC.lst");
  LoadDxccList(program.platform, program.ref);
  BuildPrefixOblastMap(program.ref);
  BuildOblastList(program.ref);
  AnalyseOwnCall(program.contest, program.ref, "DL1ABC", program.setup.SentNumber);
  auto log = [this](const char* call, int mode) {
    program.setup.Mode = static_cast<uint8_t>(mode);
    // One worked column per band and mode keeps the modes apart when dupes are looked for: on band
    // 4, mode 1 gives 1 + 8 + 8 = 17 and mode 2 gives 18.
    program.contest.WorkedColumn = static_cast<uint8_t>(mode + 2 * program.setup.Band + 8);
    AnalyseCall(program.contest, program.ref, call);
    Enter(call, "12");
    LogQso(program);
    return QsoLines().back();
  };
  const std::string first = log("SP1ABC", kCw);
  EXPECT_EQ(first.substr(72, 2), " 3") << "same continent, other entity";
  EXPECT_NE(first.substr(62, 4), "    ") << "a new DXCC multiplier on 14";
  EXPECT_FALSE(program.entry.IsDupe);

  const std::string dupe = log("SP1ABC", kCw);
  EXPECT_TRUE(program.entry.IsDupe);
  EXPECT_EQ(dupe.substr(62, 12), "           -");
  const BandCounters& b = program.contest.BandScore[4];
  EXPECT_EQ(b.QsosCw, 2) << "the dupe is counted";
  EXPECT_EQ(b.Points, 3);
  EXPECT_EQ(b.DxccMults, 1);

  const std::string other_mode = log("SP1ABC", kSsb);
  EXPECT_FALSE(program.entry.IsDupe);
  EXPECT_EQ(other_mode.substr(62, 12), "           3") << "points again, no new multiplier";
  // Over the bands that is two CW QSOs with the dupe among them, one SSB QSO, 3 + 0 + 3 = 6 points
  // and a single DXCC multiplier.
  EXPECT_EQ(program.contest.BandScore[7], (BandCounters{2, 1, 6, 1, 0}));
}

// An append that fails ends the program naming the log and the reason.
ProgramExit LogExpectingFailure(Program& p) {
  try {
    LogQso(p);
  } catch (const ProgramExit& exit) {
    return exit;
  }
  // A non-fatal failure, since gtest's fatal ones need a function returning void; the empty exit
  // lets the caller's checks run on.
  ADD_FAILURE() << "the failed append went unnoticed";
  return {};
}

// The log moved away or deleted while running. While the list holds every
// QSO the log is rebuilt from it; beyond the list, the file that went away
// (still held open) is written back whole; when it was changed since, nothing
// is written and the run ends, quoting the QSO being logged. Never a
// shortened log.
TEST_F(LoggingTest, AMissingLogIsRebuiltOnlyWhole) {
  program.contest.SummaryCapacity = 3;
  Enter("DL2XYZ", "005");
  LogQso(program);
  Enter("DL3XYZ", "006");
  LogQso(program);
  std::filesystem::rename("DL1ABC.log", "moved.log");
  Enter("DL4XYZ", "007");
  LogQso(program);
  EXPECT_EQ(QsoLines().size(), 3u) << "every QSO is listed: rebuilt from the list";

  Enter("DL5XYZ", "008");
  LogQso(program);  // beyond the list from here on
  std::string before = ReadFileOrEmpty("DL1ABC.log");
  std::filesystem::rename("DL1ABC.log", "moved.log");
  Enter("DL6XYZ", "009");
  LogQso(program);
  EXPECT_EQ(ReadFileOrEmpty("moved.log"), before) << "the moved log is untouched";
  ASSERT_EQ(QsoLines().size(), 5u) << "the moved log written back, and the new QSO";
  // DL5XYZ was logged after the list of three was full, so its line can only have come from the
  // moved file, still held open.
  EXPECT_EQ(QsoLines()[3].substr(29, 6), "DL5XYZ");

  before = ReadFileOrEmpty("DL1ABC.log");
  std::filesystem::remove("DL1ABC.log");
  Enter("DL7XYZ", "010");
  LogQso(program);
  EXPECT_EQ(ReadFileOrEmpty("DL1ABC.log").substr(0, before.size()), before) << "deleted, yet written back";
  EXPECT_EQ(QsoLines().size(), 6u);

  std::filesystem::rename("DL1ABC.log", "moved.log");
  {
    // The inner block closes the stream, so the extra line is in the file before the next QSO. The
    // held file now differs from what the program wrote last, which rules it out as a source.
    std::ofstream edit("moved.log", std::ios::app | std::ios::binary);
    edit << "a line added elsewhere\r\n";
  }
  before = ReadFileOrEmpty("moved.log");
  Enter("DL8XYZ", "011");
  const ProgramExit exit = LogExpectingFailure(program);
  EXPECT_EQ(exit.code, 2);
  EXPECT_NE(exit.message.find("cannot be rebuilt whole"), std::string::npos) << exit.message;
  EXPECT_NE(exit.message.find("DL8XYZ"), std::string::npos) << "the QSO to log again is quoted";
  EXPECT_FALSE(std::filesystem::exists("DL1ABC.log")) << "a log was written from what is not known whole";
  EXPECT_EQ(ReadFileOrEmpty("moved.log"), before) << "the moved log is untouched";
}

// A device is never written as the log, even through the log's own link.
TEST_F(LoggingTest, ALogLinkedToADeviceEndsTheProgramSayingSo) {
  std::filesystem::remove("DL1ABC.log");
  std::filesystem::create_symlink("/dev/full", "DL1ABC.log");
  Enter("DL2XYZ", "005");
  // Writes to /dev/full always fail for lack of space, so the message checked here tells the
  // refusal of a device from an ordinary write error.
  const ProgramExit exit = LogExpectingFailure(program);
  EXPECT_NE(exit.code, 0);
  EXPECT_NE(exit.message.find("DL1ABC.log: it links to /dev/full, which is a device, not a file"),
            std::string::npos)
      << exit.message;
}

TEST_F(LoggingTest, RemovedFolderEndsTheProgramWithTheReason) {
  std::filesystem::create_directory("contest");
  ASSERT_EQ(chdir("contest"), 0);
  WriteLogHeader(program);
  // The process still stands in the deleted folder, so no file can be created there and the append
  // fails with ENOENT.
  std::filesystem::remove_all(std::filesystem::current_path());
  Enter("DL2XYZ", "005");
  const ProgramExit exit = LogExpectingFailure(program);
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  EXPECT_NE(exit.message.find("DL1ABC.log"), std::string::npos) << exit.message;
  EXPECT_NE(exit.message.find("No such file or directory"), std::string::npos) << exit.message;
}

TEST_F(LoggingTest, AFailedAppendLeavesTheEarlierQsosIntact) {
  Enter("DL2XYZ", "005");
  LogQso(program);
  Enter("DL3XYZ", "006");
  LogQso(program);
  const std::string before = ReadFileOrEmpty("DL1ABC.log");
  // The file may grow by a few bytes only: the next line cannot be written whole.
  ASSERT_NE(std::signal(SIGXFSZ, SIG_IGN), SIG_ERR);
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  // The limit leaves 10 bytes, while the line and its CR LF take 76, so a part may reach the file
  // and has to be removed again.
  small.rlim_cur = before.size() + 10;
  // With SIGXFSZ ignored, going over the limit makes write fail with EFBIG instead of killing the
  // process.
  setrlimit(RLIMIT_FSIZE, &small);
  Enter("DL4XYZ", "007");
  const ProgramExit exit = LogExpectingFailure(program);
  setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_NE(std::signal(SIGXFSZ, SIG_DFL), SIG_ERR);
  EXPECT_NE(exit.message.find("DL1ABC.log"), std::string::npos) << exit.message;
  EXPECT_EQ(ReadFileOrEmpty("DL1ABC.log"), before) << "no torn line is left behind";
}

// Whatever decided to log, an entry line that lost its received exchange or
// its call since (keys are still served while a message queued behind the TU
// goes out) is edited on, not logged.
TEST_F(LoggingTest, AnEntryEmptiedAfterTheDecisionToLogIsNotLogged) {
  const struct {
    const char* call;
    const char* rcvd;
  } cases[] = {{"OK1AA", ""}, {"", "5"}, {"OKAA", "5"}};
  for (const auto& c : cases) {
    Enter(c.call, c.rcvd);
    program.op.LoopState = kLog;
    EndLoopTurn(program);
    EXPECT_EQ(program.op.LoopState, kRefresh) << c.call << "|" << c.rcvd;
  }
  EXPECT_TRUE(QsoLines().empty());
  // The same route with a complete entry does log, so the empty log above is not down to
  // EndLoopTurn doing nothing.
  Enter("OK1AA", "5");
  program.op.LoopState = kLog;
  EndLoopTurn(program);
  EXPECT_EQ(QsoLines().size(), 1u);
}

// The list stops at its limit (here the free-memory rule), the log goes on:
// the recent-QSO window shows the last QSOs logged, not the list's last.
class LogWindow : public Scenario {};

TEST_F(LogWindow, ShowsTheLastQsosAlsoBeyondTheList) {
  Type("ok1aa 5");
  Press(key::kEnter);
  Type("ok2aa 5");
  Press(key::kEnter);
  // Queued among the keys, so memory drops after the second QSO is logged and the list stays at
  // two.
  fake.Do([this] { fake.SetFreeMemory(10); });
  for (const char* call : {"ok3aa 5", "ok4aa 5", "ok5aa 5"}) {
    Type(call);
    Press(key::kEnter);
  }
  RunOperating();
  EXPECT_EQ(program.contest.QsoSummaryList.size(), 2u);
  EXPECT_EQ(program.contest.BandScore[7].QsosCw, 5);
  // Column 20 is offset 19 of the summary line, where the call starts; row 16 shows OK1AA and row
  // 20 OK5AA, of which the list holds just the first two.
  for (int row = 16; row <= 20; ++row) {
    EXPECT_EQ(fake.TextAt(20, row, 6), "OK" + std::to_string(row - 15) + "AA ") << row;
  }
}

}  // namespace
}  // namespace kolvarn
