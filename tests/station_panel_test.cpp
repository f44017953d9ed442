// Two PCs on fake links to one in-memory server, each a whole Program on its
// own fake platform with virtual time: their status lines, the roster each
// keeps of the other, and the notice of a band another PC already runs on.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "actions/station_news.h"
#include "actions/station_status_out.h"
#include "fake_platform.h"
#include "fake_station.h"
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

}  // namespace
}  // namespace kolvarn::testing
