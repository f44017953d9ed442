// Whole runs of the real program on the fake platform, as an operator has them:
// start-up with the previous setup, QSOs typed and logged, the quit dialog, and
// the next start-up carrying the log over.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>

#include "contest_fixture.h"
#include "core/main_loop.h"
#include "logfile/log_format.h"
#include "platform/files.h"
#include "platform/keys.h"
#include "scenario.h"
#include "screen/layout.h"

namespace kolvarn {
namespace {

using testing::CrLfLines;
using testing::FakePlatform;
using testing::kScriptEndedCode;
using testing::LogLine;
using testing::ReadFileOrEmpty;
using testing::Scenario;
using testing::WriteFileBytes;

// 14 MHz, SSB, OPERATING, port NONE, category 3; sent number 017.
constexpr const char* kMolvIni = "DL1ABC\r\n4217 3\r\n017\r\nT191425\r\n";

class OperatingJourney : public Scenario {
 protected:
  void SetUp() override {
    for (const char* name : {"Texts.lst", "DXCC.lst", "Stns.dta"}) testing::CopyDataFile(name);
    WriteFileBytes("MOLV.ini", kMolvIni);
    // An earlier head with name and e-mail: together with MOLV.ini the
    // previous setup may be taken over with Ctrl+Enter.
    StationSetup earlier;
    earlier.OwnCall = "DL1ABC";
    earlier.OperatorName = "Hans";
    earlier.Email = "hans@example.org";
    WriteFileBytes("DL1ABC.log", FormatLogHeader(earlier));
    fake.SetIdleLimitMs(2000);  // long enough for the farewell
  }

  // The keys of a start-up that takes the previous setup over.
  void StartUpKeys() {
    Press(' ');               // past the free-memory notice
    Press(key::kCtrlEnter);   // previous setup
    // Keys already waiting while the old log is replayed are dropped; the
    // operator types once the operating screen is up.
    fake.Pause(1000);
  }

  static std::vector<std::string> QsoLines(const std::string& log) {
    std::vector<std::string> lines = CrLfLines(log);
    auto start = std::find(lines.begin(), lines.end(), "<START-OF-LOG>");
    if (start == lines.end()) return {};
    auto end = std::find(start, lines.end(), "<END-OF-LOG>");
    return {start + 1, end};
  }
};

TEST_F(OperatingJourney, TypedQsosReachTheLogTheListsAndTheScore) {
  {
    // Right after start-up the entry line shows the number the next QSO is sent.
    Program first(fake.platform());
    StartUpKeys();
    EXPECT_EQ(RunProgram(first).code, kScriptEndedCode) << fake.ScreenDump();
    EXPECT_EQ(fake.TextIn(area::kSentWindow, 1, 5), "017  ");
    EXPECT_EQ(fake.TextIn(area::kEntryLine, 1, 8), " 14  SB ");
  }

  StartUpKeys();
  Type("ok1abc 5");
  Press(key::kEnter);   // SSB: a complete entry logs at once
  Type("ok1abc 7");
  Press(key::kEnter);   // the same call again on 14 SSB: a dupe, still logged
  Type("dl2xyz 9");
  Press(key::kCtrlW);   // cleared: neither logged nor numbered
  Type("uaa 5");
  Press(key::kEnter);   // no digit: "CALL?", nothing logged
  EXPECT_EQ(Run().code, kScriptEndedCode) << fake.ScreenDump();

  const LogLine first{.band = "14 ", .mode = "SB", .call = "OK1ABC", .sent = "017",
                      .rcvd = "005", .dxcc = "OK", .pts = " 3"};
  LogLine dupe = first;
  dupe.sent = "018";
  dupe.rcvd = "007";
  dupe.dxcc = "";
  dupe.pts = " -";
  const std::string log = ReadFileOrEmpty("DL1ABC.log");
  EXPECT_EQ(QsoLines(log), (std::vector<std::string>{first.Text(), dupe.Text()}));
  EXPECT_TRUE(log.ends_with("<START-OF-LOG>\r\n" + first.Text() + "\r\n" + dupe.Text() + "\r\n"))
      << "74-character lines, each ended by CR LF";
  EXPECT_EQ(first.Text().size(), 74u);

  ASSERT_EQ(program.contest.QsoSummaryList.size(), 2u);
  EXPECT_EQ(testing::SummaryLineOf(program, 0), "MAR.1714  SB 12:00 OK1ABC       017  005   3 OK     ");
  // Recent QSOs: bottom-aligned, the newest on row 20.
  for (int row = 14; row <= 18; ++row) EXPECT_EQ(fake.TextAt(4, row, 50), std::string(50, ' ')) << row;
  EXPECT_EQ(fake.TextIn(area::kRecentQsos, 6, 50), "14  SB 12:00    OK1ABC       017  005   3 OK      ");
  EXPECT_EQ(fake.TextIn(area::kRecentQsos, 7, 50), "14  SB 12:00    OK1ABC       018  007   -         ");
  // Score table: the dupe is counted as a QSO but scores nothing.
  EXPECT_EQ(fake.TextIn(area::kScoreRows, 4, 25), "    0    2     3   1   0 ");
  EXPECT_EQ(fake.TextIn(area::kScoreTotals, 1, 24), "   0    2     3   1   0 ");
  EXPECT_EQ(fake.TextIn(area::kQsosPerMult, 1, 4), " 2.0") << "two QSOs over one multiplier";
  // The next number, untouched by Ctrl+W and by the refused call.
  EXPECT_EQ(fake.TextIn(area::kSentWindow, 1, 4), "019 ");
  EXPECT_EQ(fake.TextIn(area::kCallText, 1, 12), "UAA         ");
  EXPECT_EQ(fake.TextIn(area::kCallQuery, 1, 5), "CALL?");
  EXPECT_EQ(fake.TextIn(area::kRcvdWindow, 1, 4), "5   ") << "the entry is kept";
}

TEST_F(OperatingJourney, QuitRestartQuitKeepsEveryQsoAndOneEndSection) {
  StartUpKeys();
  Type("ok1abc 5");
  Press(key::kEnter);
  Type("ja1xyz 12");
  Press(key::kEnter);
  Type("ok1abc 7");
  Press(key::kEnter);  // dupe
  PressExt(key::kAltX);
  Press('n');          // declined: operating goes on
  Type("r1ana");
  Press(' ');          // the received field takes the predicted oblast
  Press(key::kEnter);
  PressExt(key::kAltQ);
  Press('y');
  const ProgramExit first_quit = Run();
  ASSERT_EQ(first_quit.code, 0) << fake.ScreenDump();

  const std::string after_first = ReadFileOrEmpty("DL1ABC.log");
  const std::vector<std::string> qsos = QsoLines(after_first);
  ASSERT_EQ(qsos.size(), 4u) << after_first;
  EXPECT_EQ(qsos[1].substr(62, 12), "JA         5");
  EXPECT_EQ(qsos[3].substr(29, 12), "R1ANA       ");
  EXPECT_EQ(qsos[3].substr(46, 4), "020 ");
  EXPECT_EQ(qsos[3].substr(56, 4), "AN  ");
  const std::vector<std::string> lines = CrLfLines(after_first);
  ASSERT_GE(lines.size(), 24u);
  const std::vector<std::string> tail(lines.end() - 24, lines.end());
  EXPECT_EQ(tail[0], "<END-OF-LOG>");
  EXPECT_EQ(tail[7], "1.8         0     0      0      0     0");
  // OK1ABC 3 points, JA1XYZ 5, R1ANA 10 (entity R1AN and oblast AN), the dupe none.
  EXPECT_EQ(tail[10], "14          0     4     18      3     1") << "the dupe counted, not scored";
  EXPECT_EQ(tail[14], "Total       0     4     18      3     1");
  EXPECT_EQ(tail[17], "Total  QSOs:      4");
  EXPECT_EQ(tail[18], "       Points:   18");
  EXPECT_EQ(tail[19], "       Mults:     4");
  EXPECT_EQ(tail[21], "FINAL SCORE:     18 * (3 + 1) = 72");
  EXPECT_EQ(tail[23], "<END-OF-FILE>");
  // MOLV.ini saved at quit: band, mode and the next sent number carry over.
  EXPECT_EQ(ReadFileOrEmpty("MOLV.ini"), "DL1ABC\r\n4217 3\r\n021\r\nT191425\r\n");

  // Restart: the replay rebuilds every QSO and drops the end section; quit again.
  std::string previous = after_first;
  for (int run = 2; run <= 3; ++run) {
    SCOPED_TRACE(run);
    FakePlatform again;
    Program next(again.platform());
    again.Press(' ');
    again.Press(key::kCtrlEnter);
    again.Pause(1000);
    again.PressExt(key::kAltX);
    again.Press('Y');
    ASSERT_EQ(RunProgram(next).code, 0) << again.ScreenDump();
    EXPECT_EQ(next.setup.SentNumber, "021") << "the number after the last one sent";
    EXPECT_EQ(next.contest.QsoSummaryList.size(), 4u);
    const std::string log = ReadFileOrEmpty("DL1ABC.log");
    EXPECT_EQ(QsoLines(log), qsos);
    const std::vector<std::string> now = CrLfLines(log);
    EXPECT_EQ(std::count(now.begin(), now.end(), "<END-OF-LOG>"), 1);
    EXPECT_EQ(std::vector<std::string>(now.end() - 24, now.end()), tail);
    EXPECT_EQ(ReadFileOrEmpty("DL1ABC.bak"), previous) << "the log as the last run left it";
    previous = log;
  }
}

// A QSO is scored for the call it is logged with, however the entry got
// there: filled without the call being analysed (F12 from the call field, the
// exchange first), or with the call corrected after its analysis.
TEST_F(OperatingJourney, EveryQsoIsScoredForTheCallItIsLoggedWith) {
  program.setup.Mode = kSsb;
  Type("dl2xyz 5");
  Press(key::kEnter);         // DL: own entity, 2 points, new DXCC DL
  Type("ok1abc");
  PressExt(key::kF12);        // to the received field, no analysis
  Type("7");
  PressExt(key::kF12);        // logs
  Type("ja1abc 9");           // analysed as JA on the blank
  Press(' ');                 // back to the call field
  for (int i = 0; i < 6; ++i) Press(key::kBackspace);
  Type("ua9xyz");             // corrected to a home call
  Press('+');
  fake.SetIdleLimitMs(100);
  RunOperating();
  const std::vector<std::string> qsos = QsoLines(ReadFileOrEmpty("DL1ABC.log"));
  ASSERT_EQ(qsos.size(), 3u);
  EXPECT_EQ(qsos[0].substr(29, 6), "DL2XYZ");
  EXPECT_EQ(qsos[0].substr(62, 12), "DL         2");
  EXPECT_EQ(qsos[1].substr(29, 6), "OK1ABC");
  EXPECT_EQ(qsos[1].substr(62, 12), "OK         3");
  EXPECT_EQ(qsos[2].substr(29, 6), "UA9XYZ");
  EXPECT_EQ(qsos[2].substr(62, 12), "R9-0      10");
  EXPECT_EQ(program.contest.BandScore[7].Points, 15);
  EXPECT_EQ(program.contest.BandScore[7].DxccMults, 3);
}

// What the screen shows while the results are written; an append that fails
// here ends the program with the reason, the QSO lines already safe.
TEST_F(OperatingJourney, QuitShowsTheFarewellAndEndsOnAFailedAppend) {
  program.setup.OwnCall = "DL1ABC";
  program.setup.Mode = kSsb;
  Type("ok1abc 5");
  Press(key::kEnter);
  PressExt(key::kAltX);
  Press('y');
  // The log may not grow past its head and one QSO line (76 bytes with CR LF).
  const size_t limit = FormatLogHeader(program.setup).size() + 76;
  ASSERT_NE(std::signal(SIGXFSZ, SIG_IGN), SIG_ERR);
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  small.rlim_cur = limit;
  setrlimit(RLIMIT_FSIZE, &small);
  const ProgramExit exit = RunOperating();
  setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_NE(std::signal(SIGXFSZ, SIG_DFL), SIG_ERR);

  EXPECT_NE(exit.code, 0);
  EXPECT_NE(exit.message.find("DL1ABC.log"), std::string::npos) << exit.message;
  EXPECT_EQ(QsoLines(ReadFileOrEmpty("DL1ABC.log")).size(), 1u);
  EXPECT_EQ(ReadFileOrEmpty("DL1ABC.log").size(), limit) << "no part of the end section";
  EXPECT_EQ(ReadFileOrEmpty("MOLV.ini").substr(0, 8), "DL1ABC\r\n") << "saved before the table";

  // Black screen, light cyan farewell somewhere in columns 1-40, rows 1-20,
  // and the notice on row 21.
  int found_row = 0;
  size_t found_col = std::string::npos;
  for (int row = 1; row <= 25; ++row) {
    const size_t col = fake.Row(row).find("GOOD LUCK IN THE CONTEST !");
    if (col != std::string::npos) {
      found_row = row;
      found_col = col + 1;
    }
  }
  ASSERT_NE(found_row, 0) << fake.ScreenDump();
  EXPECT_LE(found_row, 20);
  EXPECT_GE(found_col, 1u);
  EXPECT_LE(found_col, 40u);
  EXPECT_EQ(fake.FgAt(static_cast<int>(found_col), found_row), 11);
  EXPECT_EQ(fake.BgAt(static_cast<int>(found_col), found_row), 0);
  EXPECT_EQ(fake.TextAt(31, 21, 26), "Writing contest results...");
  EXPECT_EQ(fake.FgAt(31, 21), 7);
  for (int row : {1, 22, 25}) {
    if (row == found_row) continue;
    EXPECT_EQ(fake.BgAt(1, row), 0) << row;
  }
}

}  // namespace
}  // namespace kolvarn
