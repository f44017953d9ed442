// PCs on fake links to one in-memory server, each a whole Program on its own
// fake platform with virtual time: their status lines, the roster each keeps
// of the others, the station panel, the notice of a band another PC already
// runs on (and its refusal), and the warning of a clock that is off.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "actions/band_mode.h"
#include "actions/right_panel.h"
#include "actions/station_news.h"
#include "actions/station_status_out.h"
#include "display/operating_screen.h"
#include "display/station_panel.h"
#include "fake_platform.h"
#include "fake_station.h"
#include "platform/keys.h"
#include "scenario.h"
#include "screen/layout.h"
#include "station/station_status.h"

namespace kolvarn::testing {
namespace {

struct StationPc {
  StationPc(FakeStationServer& server, const std::string& name) : link(server, name) {
    fake.platform().station = &link;
    fake.platform().identity.operator_call = name == "RUN" ? "DL1RUN" : "DL2MLT";
    fake.SetClock({2027, 1, 2, 12, 0, 0});
    program = std::make_unique<Program>(fake.platform());
    program->setup.OwnCall = "DL1ABC";
    link.State();  // connected from the start
  }
  Program& p() { return *program; }
  void WaitMs(unsigned ms) { fake.platform().timer.WaitMs(ms); }
  FakePlatform fake;
  FakeStationLink link;
  std::unique_ptr<Program> program;
};

class StationPcs : public ::testing::Test {
 protected:
  FakeStationServer server;
  StationPc run{server, "RUN"};
  StationPc mult{server, "MULT"};

  // What MULT took of RUN's announcements so far.
  size_t HeardFromRun() {
    size_t n = 0;
    for (const StationAnnouncement& a : mult.link.Announcements()) n += a.station == "RUN" ? 1 : 0;
    return n;
  }
};

TEST_F(StationPcs, GoesOutOnAChangeAtMostFourTimesASecondAndEveryTwoSeconds) {
  struct Step {
    unsigned wait_ms;
    int band;
    bool running;
    size_t heard;  // RUN's announcements MULT holds after the step
    const char* why;
  };
  const std::vector<Step> steps = {
      {0, 4, false, 1, "the first look announces"},
      {100, 4, false, 1, "nothing changed"},
      {0, 5, false, 1, "a change within the gap waits"},
      {150, 5, false, 2, "and goes out once the gap is over"},
      {300, 5, true, 3, "running is a change"},
      {1500, 5, true, 3, "no change, not yet two seconds"},
      {500, 5, true, 4, "two seconds: told again"},
  };
  for (const Step& s : steps) {
    run.WaitMs(s.wait_ms);
    run.p().setup.Band = static_cast<uint8_t>(s.band);
    run.p().keyer.CqMode = s.running;
    AnnounceStatus(run.p());
    EXPECT_EQ(HeardFromRun(), s.heard) << s.why;
  }
  const std::optional<PcStatus> last = DecodeStatus(mult.link.Announcements().back().text);
  ASSERT_TRUE(last.has_value());
  EXPECT_EQ(last->Station, "RUN");
  EXPECT_EQ(last->Operator, "DL1RUN");
  EXPECT_EQ(last->Band, 5);
  EXPECT_TRUE(last->Running);
  EXPECT_EQ(last->UtcSeconds, UtcSecondsOf({2027, 1, 2, 12, 0, 2}));
}

TEST_F(StationPcs, AnotherPcsStatusReachesTheRosterAndIsGoneAfterTenSilentSeconds) {
  mult.fake.RigReads(0, 21'025'000, RigMode::kCw);
  mult.p().setup.Band = 5;
  mult.p().keyer.CqMode = true;
  AnnounceStatus(mult.p());
  ServeStationNews(run.p());
  ASSERT_EQ(run.p().roster.Pcs.size(), 1u) << "RUN's own status is not a row";
  const RosterEntry& pc = run.p().roster.Pcs[0];
  EXPECT_EQ(pc.Status.Station, "MULT");
  EXPECT_EQ(pc.Status.Operator, "DL2MLT");
  EXPECT_EQ(pc.Status.Band, 5);
  EXPECT_TRUE(pc.Status.Running);
  EXPECT_EQ(RunningOn(run.p().roster.Pcs, 5, kCw, run.fake.NowUs()), "MULT");
  run.WaitMs(9'900);
  EXPECT_FALSE(IsGone(run.p().roster.Pcs[0], run.fake.NowUs()));
  run.WaitMs(200);
  EXPECT_TRUE(IsGone(run.p().roster.Pcs[0], run.fake.NowUs()));
  EXPECT_EQ(RunningOn(run.p().roster.Pcs, 5, kCw, run.fake.NowUs()), "") << "a gone PC runs nowhere";
}

TEST_F(StationPcs, AStatusSentUnderAnotherPcsNameIsIgnored) {
  PcStatus forged;
  forged.Station = "RUN2";
  forged.Band = 4;
  forged.Mode = kCw;
  mult.link.Announce(std::string(kStatusTopic), EncodeStatus(forged));
  ServeStationNews(run.p());
  EXPECT_TRUE(run.p().roster.Pcs.empty());
}

TEST_F(StationPcs, SwitchingToABandAnotherPcRunsOnShowsItsName) {
  mult.p().setup.Band = 5;
  mult.p().keyer.CqMode = true;
  AnnounceStatus(mult.p());
  ServeStationNews(run.p());
  run.p().setup.Band = 4;
  TellBandOccupancy(run.p());
  EXPECT_EQ(run.fake.ScreenDump().find("already runs"), std::string::npos) << "the band at start was not a switch";
  run.p().setup.Band = 5;
  run.p().setup.Mode = kSsb;
  TellBandOccupancy(run.p());
  EXPECT_EQ(run.fake.ScreenDump().find("already runs"), std::string::npos) << "MULT runs CW there, not SSB";
  run.p().setup.Mode = kCw;
  TellBandOccupancy(run.p());
  const std::string screen = run.fake.ScreenDump();
  EXPECT_NE(screen.find("Station: MULT already"), std::string::npos) << screen;
  EXPECT_NE(screen.find("runs on 21 CW"), std::string::npos) << screen;
}

TEST(RecentQsoCounts, CountOnlyThisPcsQsosWithinTenAndSixtyMinutes) {
  auto qso = [](const std::string& date, const std::string& time, const std::string& station) {
    Qso q;
    q.Date = date;
    q.Year = date.substr(7, 4);
    q.Time = time;
    q.Origin.Station = station;
    return q;
  };
  const std::vector<Qso> log = {
      qso("JAN.01.2027", "22:00", ""),     // long ago: the walk stops here
      qso("JAN.01.2027", "23:30", ""),     // across midnight, within the hour
      qso("JAN.02.2027", "00:05", "MULT"),  // another PC's
      qso("JAN.02.2027", "00:10", "RUN"),
      qso("JAN.02.2027", "00:21", ""),
      qso("JAN.02.2027", "bad", ""),
  };
  const QsoCounts n = CountRecentQsos(log, "RUN", UtcSecondsOf({2027, 1, 2, 0, 25, 30}));
  EXPECT_EQ(n.Last10, 1);
  EXPECT_EQ(n.Last60, 3);
}


// The notice rows under the right-hand column, as one text with single blanks.
std::string NoticeOf(const FakePlatform& fake) {
  const std::string rows = fake.TextAt(55, 19, 26) + " " + fake.TextAt(55, 20, 26);
  std::string words;
  for (const char c : rows) {
    if (c != ' ' || (!words.empty() && words.back() != ' ')) words += c;
  }
  while (!words.empty() && words.back() == ' ') words.pop_back();
  return words;
}

// Blanks the notice rows, so that a notice shown again is seen.
void ClearNotice(FakePlatform& fake) {
  fake.screen().Window(55, 19, 80, 20);
  fake.screen().ClrScr();
}

// A PC whose clock is off is named, at most once a minute while it stays
// off; when every other PC is off the same way, it is ours that is off.
TEST_F(StationPcs, AClockOffTheOthersIsNamedAtMostOnceAMinute) {
  StationPc far{server, "RUN2"};
  far.fake.SetClock({2027, 1, 2, 12, 1, 30});  // 90 s ahead
  const auto hear_both = [&](unsigned after_ms) {
    run.WaitMs(after_ms);
    mult.WaitMs(after_ms);
    far.WaitMs(after_ms);
    AnnounceStatus(mult.p());
    AnnounceStatus(far.p());
    ServeStationNews(run.p());
    ServeStationNews(far.p());
  };
  hear_both(0);
  EXPECT_NE(NoticeOf(run.fake).find("Station: clock of RUN2 is 90 s off"), std::string::npos) << NoticeOf(run.fake);
  EXPECT_EQ(NoticeOf(far.fake).find("this PC"), std::string::npos) << "RUN2 has heard one PC only";

  ClearNotice(run.fake);
  hear_both(30'000);
  EXPECT_EQ(NoticeOf(run.fake).find("clock"), std::string::npos) << "not again within the minute";
  hear_both(30'500);
  EXPECT_NE(NoticeOf(run.fake).find("clock of RUN2 is 90 s off"), std::string::npos) << "again after a minute";

  // RUN2 hears RUN and MULT, both 90 s behind it.
  AnnounceStatus(run.p());
  ServeStationNews(far.p());
  EXPECT_NE(NoticeOf(far.fake).find("this PC's clock is 90 s off the others"), std::string::npos)
      << NoticeOf(far.fake);
}

// The PC whose clock is off hears the others one at a time, as a start
// meets them: it names the first one, and its own clock as soon as the
// second shows that it is ours that is off, not a minute later.
TEST_F(StationPcs, APcHearingTheOthersOneByOneNamesItsOwnClockOnceItCan) {
  StationPc far{server, "RUN2"};
  far.fake.SetClock({2027, 1, 2, 12, 1, 30});  // 90 s ahead
  AnnounceStatus(mult.p());
  ServeStationNews(far.p());
  EXPECT_NE(NoticeOf(far.fake).find("clock of MULT is 90 s off"), std::string::npos) << NoticeOf(far.fake);
  far.WaitMs(300);
  run.WaitMs(300);
  AnnounceStatus(run.p());
  ServeStationNews(far.p());
  EXPECT_NE(NoticeOf(far.fake).find("this PC's clock is 90 s off the others"), std::string::npos)
      << NoticeOf(far.fake);
  // The same again, within the minute, is not shown again.
  ClearNotice(far.fake);
  for (StationPc* pc : {&far, &run, &mult}) pc->WaitMs(2500);
  AnnounceStatus(run.p());
  AnnounceStatus(mult.p());
  ServeStationNews(far.p());
  EXPECT_EQ(NoticeOf(far.fake).find("clock"), std::string::npos) << NoticeOf(far.fake);
}

// The panel's lines for this PC and a roster: gone and clock-off rows, no
// radio, a radio above the HF bands, and more PCs than rows.
TEST(StationPanelLines, ShowEveryFieldAndCountThePcsLeftOut) {
  PcStatus ours{"RUN", "DL1ABC", 4, kCw, 14'025'300, true, 12, 145, 0};
  const auto pc = [](std::string name, int band, int mode, uint64_t hz, bool running, uint64_t heard_us,
                     int64_t offset_s) {
    return RosterEntry{PcStatus{std::move(name), "OK1XYZ/P", band, mode, hz, running, 3, 45, 0}, heard_us, offset_s};
  };
  const Roster roster = {pc("MULT", 5, kSsb, 0, false, 9'000'000, 0),
                         pc("RUN2-LONGNAME", 0, kCw, 144'300'000, true, 1'000'000, -3),
                         pc("RUN3", 6, kCw, 28'010'000, true, 0, 0)};
  const std::vector<PanelLine> lines = StationPanelLines(ours, roster, 10'500'000);
  std::vector<std::string> text;
  text.reserve(lines.size());
  for (const PanelLine& line : lines) text.push_back(line.Text);
  EXPECT_EQ(text, (std::vector<std::string>{
                      "*RUN      DL1ABC         ",
                      "  14 CW  14025 RUN 12/145",
                      " MULT     OK1XYZ/P     1s",
                      "  21 SSB       S&P   3/45",
                      "!RUN2-LON OK1XYZ/P     9s",
                      "  -- CW   144M RUN   3/45",
                      " RUN3     OK1XYZ/P   gone",
                      "  28 CW  28010 RUN   3/45",
                  }));
  EXPECT_EQ(lines[0].Colour, role::kStationOwnPc);
  EXPECT_EQ(lines[2].Colour, role::kStationPc);
  EXPECT_EQ(lines[4].Colour, role::kStationClockOff);
  EXPECT_EQ(lines[6].Colour, role::kStationGonePc);

  Roster many;
  for (int i = 1; i <= 9; ++i) many.push_back(pc("PC" + std::to_string(i), 4, kCw, 0, false, 0, 0));
  const std::vector<PanelLine> full = StationPanelLines(ours, many, 0);
  ASSERT_EQ(full.size(), 17u) << "eight PCs of two rows and a count";
  EXPECT_EQ(full[14].Text.substr(0, 4), " PC7");
  EXPECT_EQ(full[16].Text, " and 2 more");
}

// The whole program as this PC ("RUN") runs it, with the shared log's link;
// the other PCs are whole Programs on their own fake platforms that tell
// their status where the script says.
class StationPcScreen : public Scenario {
 protected:
  StationPcScreen() {
    fake.platform().station = &link;
    link.OnNews([this] { fake.NewsAt(fake.NowMs() + 1, News::kStation); });
    link.State();
    fake.SetClock({2027, 1, 2, 12, 0, 0});
    fake.SetIdleLimitMs(500);
    program.setup.Band = 4;
    program.setup.Mode = kCw;
    mult.p().setup.Band = 5;
    mult.p().keyer.CqMode = true;
    mult.fake.RigReads(0, 21'025'000, RigMode::kCw);
  }
  // Here in the script `pc` tells its status (its own time past the gap).
  void Tells(StationPc& pc) {
    fake.Do([&pc] {
      pc.WaitMs(static_cast<unsigned>(kStatusRepeatUs / 1000));
      AnnounceStatus(pc.p());
    });
  }
  // The program waits `ms` more, for a key with no action due then.
  void After(unsigned ms) {
    fake.Pause(ms);
    Press(kIgnoredKey);
  }
  static constexpr uint8_t kIgnoredKey = 1;  // Ctrl+A
  // The right-hand column, rows 1-20, as text.
  std::vector<std::string> Column() const {
    std::vector<std::string> rows;
    for (int y = area::kRightColumn.y1; y <= area::kRightColumn.y2; ++y) {
      rows.push_back(fake.TextAt(area::kRightColumn.x1, y, area::kRightColumn.Width()));
    }
    return rows;
  }
  void Look(std::vector<std::string>& into) {
    fake.Do([this, &into] { into = Column(); });
  }

  FakeStationServer server;
  FakeStationLink link{server, "RUN"};
  StationPc mult{server, "MULT"};
};

TEST_F(StationPcScreen, AltPShowsEachPcWithItsAgeGoneAfterTenSecondsAndHidesAsHelpDoes) {
  std::vector<std::string> after_help, at_3s, at_11s, hidden;
  Type("OK1");
  PressExt(key::kAltH);
  PressExt(key::kAltH);
  Look(after_help);
  Tells(mult);
  After(50);
  PressExt(key::kAltP);
  After(3500);
  Look(at_3s);
  After(7500);
  Look(at_11s);
  PressExt(key::kAltP);
  Look(hidden);
  RunOperating();
  ASSERT_EQ(at_3s.size(), 20u) << fake.ScreenDump();
  EXPECT_EQ(at_3s[0], " Station   QSOs 10/60 min ");
  EXPECT_EQ(at_3s[1].substr(0, 10), "*RUN      ");
  EXPECT_EQ(at_3s[2].substr(0, 8), "  14 CW ");
  EXPECT_EQ(at_3s[3], " MULT     DL2MLT       3s ");
  EXPECT_EQ(at_3s[4], "  21 CW  21025 RUN    0/0 ");
  EXPECT_EQ(at_3s[5], std::string(26, ' '));
  EXPECT_EQ(at_11s[3], " MULT     DL2MLT     gone ");
  EXPECT_EQ(at_11s[4], at_3s[4]) << "a gone PC's last status stays";
  EXPECT_EQ(hidden, after_help) << "hidden, the column is as after hiding help";
}

// Statuses are taken at every wake, not only at the entry line: through a
// run of auto-CQ the panel keeps the others heard, and the band checks see
// them running.
TEST_F(StationPcScreen, StatusesAreTakenWhileSending) {
  CopyDataFile("Texts.lst");
  std::vector<std::string> during;
  bool calling = false;
  Tells(mult);
  After(50);
  PressExt(key::kAltP);
  PressExt(key::kF10);
  // A speed step up and back each two seconds: keys that leave the calling on.
  for (int i = 0; i < 8; ++i) {
    fake.Pause(1000);
    PressExt(key::kUp);
    fake.Pause(1000);
    PressExt(key::kDown);
    Tells(mult);
  }
  fake.Pause(500);
  PressExt(key::kUp);
  fake.Do([&] {
    calling = program.keyer.AutoCqRunning;
    during = Column();
  });
  Press(key::kEsc);
  RunOperating();
  ASSERT_TRUE(calling) << "still calling CQ 16 s on";
  ASSERT_EQ(during.size(), 20u);
  EXPECT_EQ(during[3].substr(0, 6), " MULT ");
  EXPECT_EQ(during[3].find("gone"), std::string::npos) << during[3];
}

// Several statuses of one PC taken at once waited in the queue: the newest
// may be seconds old, so its clock is not judged on them (it would look
// behind ours); a status taken on its own is.
TEST_F(StationPcs, AClockIsNotJudgedOnStatusesThatWaited) {
  for (int i = 0; i < 3; ++i) {
    mult.WaitMs(2000);
    AnnounceStatus(mult.p());
  }
  ServeStationNews(run.p());  // MULT's clock reads 12:00:06, ours 12:00:00
  ASSERT_EQ(run.p().roster.Pcs.size(), 1u);
  EXPECT_EQ(run.p().roster.Pcs[0].ClockOffsetS, 0);
  EXPECT_EQ(NoticeOf(run.fake).find("clock"), std::string::npos) << NoticeOf(run.fake);
  mult.WaitMs(2000);
  AnnounceStatus(mult.p());
  ServeStationNews(run.p());
  EXPECT_EQ(run.p().roster.Pcs[0].ClockOffsetS, 8);
  EXPECT_NE(NoticeOf(run.fake).find("clock of MULT is 8 s off"), std::string::npos) << NoticeOf(run.fake);
}

// Redrawing the whole screen with the panel up draws the panel's cells as
// they were, colours too, changes none of what it shows, and a second
// redraw leaves every cell as the first.
TEST_F(StationPcScreen, ARedrawDrawsThePanelAsItWas) {
  std::vector<std::string> moved, unsteady;
  std::vector<PanelLine> lines_before, lines_after;
  bool looked = false;
  Tells(mult);
  After(50);
  PressExt(key::kAltP);
  After(1500);
  fake.Do([&] {
    looked = true;
    const TextScreen live = fake.screen();
    lines_before = program.roster.PanelLines;
    RedrawOperatingScreen(program);
    const TextScreen once = fake.screen();
    lines_after = program.roster.PanelLines;
    RedrawOperatingScreen(program);
    for (int y = 1; y <= TextScreen::kRows; ++y) {
      for (int x = 1; x <= TextScreen::kCols; ++x) {
        const std::string at = std::to_string(x) + "," + std::to_string(y);
        const bool panel = x >= area::kStationPanel.x1 && y <= area::kStationPanel.y2;
        if (panel && !(once.At(x, y) == live.At(x, y))) moved.push_back(at);
        if (!(fake.screen().At(x, y) == once.At(x, y))) unsteady.push_back(at);
      }
    }
    fake.screen() = live;
  });
  RunOperating();
  ASSERT_TRUE(looked);
  EXPECT_TRUE(moved.empty()) << moved.size() << " panel cells differ from the live ones, the first at " << moved[0];
  EXPECT_TRUE(unsteady.empty()) << unsteady.size() << " cells differ between two redraws";
  EXPECT_EQ(lines_after, lines_before);
}

// Without a shared log Alt+P does nothing at all.
class StationPanelAlone : public Scenario {};

TEST_F(StationPanelAlone, AltPChangesNoCell) {
  std::string before, after;
  Type("OK1");
  fake.Do([&] { before = fake.ScreenDump(); });
  PressExt(key::kAltP);
  fake.Do([&] { after = fake.ScreenDump(); });
  RunOperating();
  ASSERT_FALSE(before.empty());
  EXPECT_EQ(after, before);
}

// With ONE_SIGNAL_PER_BAND the band and mode keys are refused where another
// PC runs, at once and with its name; elsewhere they switch as always.
TEST_F(StationPcScreen, BandAndModeKeysAreRefusedWhereAnotherPcRuns) {
  StationPc ssb{server, "RUN2"};
  ssb.p().setup.Band = 4;
  ssb.p().setup.Mode = kSsb;
  ssb.p().keyer.CqMode = true;
  program.roster.OneSignalPerBand = true;
  struct Case {
    uint8_t scan;
    int band, mode;      // after the key
    const char* notice;  // its start, or "" for none
  };
  const std::vector<Case> cases = {
      {key::kAltB, 4, kCw, "Station: MULT already runs on 21 CW"},
      {key::kAltF2, 4, kCw, "Station: MULT already runs on 21 CW"},
      {key::kAltM, 4, kCw, "Station: RUN2 already runs on 14 SSB"},
      {key::kCtrlF1, 4, kCw, "Station: RUN2 already runs on 14 SSB"},
      {key::kCtrlF2, 4, kCw, "Station: RUN2 already runs on 14 SSB"},
      {key::kAltV, 3, kCw, ""},
      {key::kAltM, 3, kSsb, ""},
  };
  std::vector<std::pair<int, int>> where(cases.size());
  std::vector<std::string> notices(cases.size());
  Tells(mult);
  Tells(ssb);
  After(50);
  for (size_t i = 0; i < cases.size(); ++i) {
    fake.Do([this] { ClearNotice(fake); });
    PressExt(cases[i].scan);
    fake.Do([this, i, &where, &notices] {
      where[i] = {program.setup.Band, program.setup.Mode};
      notices[i] = NoticeOf(fake);
    });
  }
  RunOperating();
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(where[i], std::make_pair(cases[i].band, cases[i].mode));
    EXPECT_EQ(notices[i], cases[i].notice);
  }
}

// The radio cannot be refused: moved onto a band another PC runs, it is
// followed (the QSOs log where the radio is) with a warning naming that PC.
TEST_F(StationPcScreen, TheRadioMovedWhereAnotherPcRunsIsFollowedWithAWarning) {
  program.roster.OneSignalPerBand = true;
  std::string notice;
  int band = 0;
  Tells(mult);
  After(50);
  fake.RigReads(1000, 21'025'000, RigMode::kCw);
  After(2000);
  fake.Do([&] {
    notice = NoticeOf(fake);
    band = program.setup.Band;
  });
  Type("DL2XX");
  RunOperating();
  EXPECT_EQ(band, 5);
  EXPECT_EQ(notice, "Station: radio on 21 CW, MULT runs there");
  EXPECT_EQ(program.entry.Call, "DL2XX") << "the keys go on being answered";
}
}  // namespace
}  // namespace kolvarn::testing
