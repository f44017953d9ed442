// Band and mode following the radio, on the fake platform with a fake radio
// whose readings and faults come at virtual instants.
#include "rig/rig_follow.h"

#include <gtest/gtest.h>

#include <string>

#include "contest_fixture.h"
#include "editing/rewrite.h"
#include "logfile/export_formats.h"
#include "logfile/export_log.h"
#include "logfile/frequency_file.h"
#include "logfile/log_format.h"
#include "logfile/text_columns.h"
#include "platform/files.h"
#include "platform/keys.h"
#include "rules/bands.h"
#include "scenario.h"
#include "screen/layout.h"
#include "setup/setup_sequence.h"

namespace kolvarn {
namespace {

using testing::ReadFileOrEmpty;
using testing::Scenario;
using testing::WriteFileBytes;
using testing::SummaryLineOf;

// The screen without the radio's status field, which only a radio writes.
std::string ScreenBesidesStatus(const testing::FakePlatform& fake) {
  std::string dump = fake.ScreenDump();
  dump.replace(kRigStatusLeft - 1, kRigStatusWidth, std::string(kRigStatusWidth, ' '));
  return dump;
}

class RigFollow : public Scenario {
 protected:
  void SetUp() override {
    program.setup.Band = 4;
    program.setup.Mode = kCw;
    fake.SetIdleLimitMs(500);
  }
  // The program waits `ms` more (for an ignored key due then), following the
  // radio meanwhile; later keys and actions come after it.
  void After(unsigned ms) {
    fake.Pause(ms);
    Press(kIgnoredKey);
  }
  static constexpr uint8_t kIgnoredKey = 1;  // Ctrl+A: no action on the entry line
  void Snapshot(std::string& into) {
    fake.Do([this, &into] { into = ScreenBesidesStatus(fake); });
  }
  std::string Status() { return fake.TextAt(kRigStatusLeft, 1, kRigStatusWidth); }
  std::string Notice() { return fake.TextAt(55, 19, 26) + fake.TextAt(55, 20, 26); }
  std::string SideFile() { return ReadFileOrEmpty(FrequencyFileOf(LogFilePath(program.setup))); }
  void CheckBandShown(int band, int mode) {
    EXPECT_EQ(program.setup.Band, band);
    EXPECT_EQ(program.setup.Mode, mode);
    EXPECT_EQ(fake.TextAt(4, 21, 6), std::string(PaddedBandLabel(band)) + " " + std::string(ModeLabel(mode)));
    for (int b = 1; b <= 6; ++b) EXPECT_EQ(fake.BgAt(30, 4 + b), b == band ? 7 : 1) << "score row " << b;
    EXPECT_EQ(program.contest.WorkedColumn, WorkedColumnOf(band, mode));
  }
};

TEST_F(RigFollow, TheRadioChangesBandAndModeExactlyAsTheKeysDo) {
  std::string by_radio_band, by_keys_band, by_radio_mode, by_keys_mode;
  PressExt(key::kAltO);  // the oblast window follows the band too
  Press(' ');
  fake.RigReads(100, 14'025'000, RigMode::kCw);
  fake.RigReads(200, 7'012'500, RigMode::kCw);
  After(300);
  Snapshot(by_radio_band);
  PressExt(key::kAltB);  // the operator's way to the same band: up and back down
  PressExt(key::kAltV);
  Snapshot(by_keys_band);
  fake.RigReads(400, 7'150'000, RigMode::kLsb);
  After(200);
  Snapshot(by_radio_mode);
  PressExt(key::kAltM);
  PressExt(key::kAltM);
  Snapshot(by_keys_mode);
  Type("UA");
  RunOperating();

  EXPECT_EQ(by_radio_band, by_keys_band);
  EXPECT_EQ(by_radio_mode, by_keys_mode);
  EXPECT_NE(by_radio_band, by_radio_mode);
  EXPECT_NE(by_radio_band.find("OBLASTs on 7:"), std::string::npos) << by_radio_band;
  CheckBandShown(3, kSsb);
  EXPECT_EQ(Status(), "RIG 7150.0 kHz  ");
  EXPECT_EQ(fake.FgAt(kRigStatusLeft, 1), 10);
}

TEST_F(RigFollow, EveryBandAndTheModesThatMeanCwOrSsb) {
  struct Case {
    uint64_t hz;
    RigMode mode;
    int band;
    int contest_mode;
  };
  const Case cases[] = {
      {1'840'000, RigMode::kLsb, 1, kSsb},      {3'525'000, RigMode::kCwReverse, 2, kCw},
      {7'000'000, RigMode::kCw, 3, kCw},        {14'350'000, RigMode::kUsb, 4, kSsb},
      {21'025'000, RigMode::kOther, 5, kSsb},  // FM, AM, data: the mode stays    {29'600'000, RigMode::kUsb, 6, kSsb},
  };
  uint64_t at = 100;
  for (const Case& c : cases) {
    fake.RigReads(at, c.hz, c.mode);
    After(100);
    fake.Do([this, c] {
      SCOPED_TRACE(c.hz);
      CheckBandShown(c.band, c.contest_mode);
    });
    at += 100;
  }
  Type("UA");
  RunOperating();
  EXPECT_EQ(ContestModeOf(RigMode::kUnknown), 0);
}

TEST_F(RigFollow, TheOperatorsKeysHoldWhileTheRadioStaysOnItsBand) {
  program.setup.Mode = kSsb;
  fake.RigReads(100, 7'100'000, RigMode::kLsb);
  After(200);
  PressExt(key::kAltB);  // the operator goes to 14 by hand
  fake.RigReads(300, 7'120'000, RigMode::kLsb);  // tuning within 7 MHz
  After(300);
  Type("ok1abc 5");
  Press(key::kEnter);  // logged on 14: the radio's frequency is not of that band
  fake.RigReads(700, 21'200'000, RigMode::kUsb);
  After(200);
  Type("ok2abc 5");
  Press(key::kEnter);
  RunOperating();
  ASSERT_EQ(program.contest.QsoSummaryList.size(), 2u);
  EXPECT_EQ(SummaryLineOf(program, 0).substr(6, 3), "14 ");
  EXPECT_EQ(SummaryLineOf(program, 1).substr(6, 3), "21 ");
  EXPECT_EQ(program.contest.QsoSummaryList[0].FrequencyHz, 0u);
  EXPECT_EQ(program.contest.QsoSummaryList[1].FrequencyHz, 21'200'000u);
  EXPECT_EQ(SideFile(), "21200000 21 SSB 12:00 OK2ABC\r\n");
}

// At start-up every QSO keeps its frequency: also those kept in the file only,
// beyond the list, and one whose side-file line was moved out of order. The
// side file as it was is kept beside the log's backup.
TEST_F(RigFollow, EveryQsoKeepsItsFrequencyAtStartUp) {
  testing::PrepareContest(program, "DL1ABC");
  using testing::LogLine;
  WriteFileBytes("DL1ABC.log", FormatLogHeader(program.setup) + LogLine{.call = "OK1AA"}.Text() + "\r\n" +
                                   LogLine{.time = "12:01", .call = "OK2AA"}.Text() + "\r\n" +
                                   LogLine{.time = "12:02", .call = "OK3AA"}.Text() + "\r\n");
  const std::string side =
      "14002000 14 CW 12:01 OK2AA\r\n14001000 14 CW 12:00 OK1AA\r\n14003000 14 CW 12:02 OK3AA\r\n";
  WriteFileBytes("DL1ABC.frq", side);
  program.contest.SummaryCapacity = 2;
  program.progress.LogExists = true;
  StartNewLog(program);
  EXPECT_EQ(SideFile(),
            "14001000 14 CW 12:00 OK1AA\r\n14002000 14 CW 12:01 OK2AA\r\n14003000 14 CW 12:02 OK3AA\r\n");
  EXPECT_EQ(ReadFileOrEmpty("DL1ABC.frq.bak"), side);
  ASSERT_EQ(program.contest.QsoSummaryList.size(), 2u);
  EXPECT_EQ(program.contest.QsoSummaryList[0].FrequencyHz, 14'001'000u);
  EXPECT_EQ(program.contest.QsoSummaryList[1].FrequencyHz, 14'002'000u);
}

TEST_F(RigFollow, OutsideTheBandsTheBandStaysWithABriefNotice) {
  fake.RigReads(100, 7'025'000, RigMode::kCw);
  fake.RigReads(200, 10'116'000, RigMode::kCw);
  After(300);
  fake.Do([this] {
    EXPECT_EQ(Notice().substr(0, 44), "10.116 MHz is no contest  band: band stays 7") << fake.ScreenDump();
    EXPECT_EQ(fake.BgAt(55, 19), 4);
    EXPECT_EQ(Status(), "RIG 10116.0 kHz ");
    EXPECT_EQ(fake.FgAt(kRigStatusLeft, 1), 14);
  });
  Type("UA");  // checking a call clears the notice
  fake.RigReads(400, 10'117'000, RigMode::kCw);  // still outside: no second notice
  After(300);
  Type("3AAA");
  Press(key::kEnter);  // a QSO logged meanwhile has no frequency
  fake.RigReads(800, 7'030'000, RigMode::kCw);
  After(300);
  RunOperating();
  CheckBandShown(3, kCw);
  EXPECT_EQ(Notice().find("no contest band"), std::string::npos) << fake.ScreenDump();
  EXPECT_EQ(SideFile(), "");
}

// The notice's two rows break at blanks: an address is never cut in two.
TEST_F(RigFollow, AFaultNoticeBreaksBetweenWords) {
  fake.RigFails(100, "cannot connect to 127.0.0.1:4599: Connection refused");
  After(300);
  fake.Do([this] {
    EXPECT_EQ(fake.TextAt(55, 19, 26), "Radio: cannot connect to  ") << fake.ScreenDump();
    EXPECT_EQ(fake.TextAt(55, 20, 26), "127.0.0.1:4599:           ");
  });
  RunOperating();
}

TEST_F(RigFollow, AFaultIsToldOnceTheKeysGoOnAndTheRadioIsPickedUpAgain) {
  std::string after_second_fault;
  fake.RigReads(100, 14'025'000, RigMode::kCw);
  fake.RigFails(200, "stopped answering: IO error");
  After(300);
  fake.Do([this] {
    EXPECT_EQ(Notice().substr(0, 33), "Radio: stopped answering: IO erro") << fake.ScreenDump();
    EXPECT_EQ(Status(), "NO RADIO: MANUAL");
    EXPECT_EQ(fake.FgAt(kRigStatusLeft, 1), 12);
  });
  Type("UA");  // clears the notice
  fake.RigFails(400, "no answer on /dev/ttyUSB0: IO error");  // retrying: the same fault goes on
  After(300);
  Snapshot(after_second_fault);
  PressExt(key::kAltB);  // the keys work: 21
  PressExt(key::kAltM);  // SSB
  After(10);
  fake.Do([this] { CheckBandShown(5, kSsb); });
  fake.RigReads(900, 28'025'000, RigMode::kCw);  // back: followed at once
  After(300);
  RunOperating();
  EXPECT_EQ(after_second_fault.find("Radio:"), std::string::npos) << after_second_fault;
  CheckBandShown(6, kCw);
  EXPECT_EQ(Status(), "RIG 28025.0 kHz ");
}

TEST_F(RigFollow, WithoutARadioNothingIsShownOrLogged) {
  Type("ok1abc 5");
  Press(key::kEnter);
  RunOperating();
  EXPECT_EQ(Status(), std::string(kRigStatusWidth, ' '));
  EXPECT_FALSE(FileExists(FrequencyFileOf(LogFilePath(program.setup))));
}

// The frequencies stay with their QSOs through delete-last, an edit and its
// rewrite, the replay at the next start, and reach the export.
// The poll sees the radio up to its interval late: a QSO logged in that time
// after the VFO moved to another band still goes on the radio's new band,
// since the radio is asked again when the QSO is logged.
TEST_F(RigFollow, AQsoLoggedJustAfterTheVfoMovedIsOnTheRadiosNewBand) {
  program.setup.Mode = kSsb;
  fake.RigPollsEvery(200, 5);
  fake.RigReads(100, 14'200'000, RigMode::kUsb);  // seen by the poll at 200
  After(300);
  fake.RigReads(420, 7'150'500, RigMode::kLsb);  // the next poll is at 600
  After(130);
  Type("ok1abc 5");
  Press(key::kEnter);  // logged at 430
  RunOperating();
  EXPECT_EQ(SideFile(), "7150500 7 SSB 12:00 OK1ABC\r\n");
  const std::vector<std::string> lines =
      testing::CrLfLines(ReadFileOrEmpty(LogFilePath(program.setup)));
  bool found = false;
  for (const std::string& line : lines) {
    if (line.find("OK1ABC") == std::string::npos) continue;
    found = true;
    EXPECT_EQ(ColumnView(line, qso_line::kBand), "7  ") << line;
  }
  EXPECT_TRUE(found);
  CheckBandShown(3, kSsb);
}

TEST_F(RigFollow, FrequenciesStayWithTheirQsosThroughEditsRestartAndExport) {
  program.setup.Mode = kSsb;
  fake.RigReads(100, 14'200'000, RigMode::kUsb);
  After(100);
  Type("ok1abc 5");
  Press(key::kEnter);
  fake.RigReads(300, 7'150'500, RigMode::kLsb);
  After(200);
  Type("ok2abc 5");
  Press(key::kEnter);
  Type("ok3abc 5");
  Press(key::kEnter);
  PressExt(key::kAltY);  // delete last
  RunOperating();
  EXPECT_EQ(SideFile(), "14200000 14 SSB 12:00 OK1ABC\r\n7150500 7 SSB 12:00 OK2ABC\r\n");

  // What the editor's commit does: OK1ABC corrected, then the log rewritten.
  program.contest.QsoSummaryList[0].Call.replace(0, 6, "OK1ABD");
  RewriteLog(program);
  const std::string edited = "14200000 14 SSB 12:00 OK1ABD\r\n7150500 7 SSB 12:00 OK2ABC\r\n";
  EXPECT_EQ(SideFile(), edited);

  // The next start replays the log and matches the side file to it.
  testing::FakePlatform again_fake;
  Program again(again_fake.platform());
  testing::PrepareContest(again, "DL1ABC");
  again.progress.LogExists = true;
  StartNewLog(again);
  ASSERT_EQ(again.contest.QsoSummaryList.size(), 2u);
  EXPECT_EQ(again.contest.QsoSummaryList[0].FrequencyHz, 14'200'000u);
  EXPECT_EQ(again.contest.QsoSummaryList[1].FrequencyHz, 7'150'500u);
  EXPECT_EQ(SideFile(), edited);

  ExportLog log = ReadExportLog(ReadFileOrEmpty(LogFilePath(program.setup)));
  AttachFrequencies(log, SideFile());
  ASSERT_EQ(log.Qsos.size(), 2u);
  EXPECT_EQ(FormatCabrilloQso(log.Qsos[0], "DL1ABC").substr(0, 13), "QSO: 14200 PH");
  EXPECT_EQ(FormatCabrilloQso(log.Qsos[1], "DL1ABC").substr(0, 13), "QSO:  7151 PH");
  EXPECT_NE(FormatAdifRecord(log.Qsos[1], log.Head).find("<BAND:3>40M <FREQ:6>7.1505 <MODE"), std::string::npos)
      << FormatAdifRecord(log.Qsos[1], log.Head);
  log.Qsos[1].Logged.FrequencyHz = 0;  // no frequency: the band edge and no FREQ, as before
  EXPECT_EQ(FormatCabrilloQso(log.Qsos[1], "DL1ABC").substr(0, 13), "QSO:  7000 PH");
  EXPECT_EQ(FormatAdifRecord(log.Qsos[1], log.Head).find("<FREQ"), std::string::npos);
}

}  // namespace
}  // namespace kolvarn
