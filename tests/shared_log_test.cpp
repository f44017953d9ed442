// The log shared by a station's PCs, on fake links to one in-memory server:
// each PC is a whole Program in its own contest folder.
#include "station/shared_log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "actions/entry_actions.h"
#include "actions/station_news.h"
#include "core/logging.h"
#include "core/main_loop.h"
#include "display/call_checks.h"
#include "editing/log_editor.h"
#include "fake_platform.h"
#include "fake_station.h"
#include "logfile/log_format.h"
#include "logfile/replay.h"
#include "rules/call_analysis.h"
#include "scenario.h"
#include "screen/layout.h"
#include "setup/setup_sequence.h"

namespace kolvarn::testing {
namespace {

std::vector<std::string> QsoCallsOf(const std::string& log) {
  std::vector<std::string> calls;
  for (const std::string& line : CrLfLines(log)) {
    if (!IsQsoLine(line)) continue;
    std::optional<Qso> q = ParseQsoLine(line, Qso{});
    if (q) calls.push_back(q->Call.substr(0, q->Call.find(' ')));
  }
  return calls;
}

// One PC: its folder, platform, link and program. Every call on it runs in its folder.
class Pc {
 public:
  Pc(FakeStationServer& server, std::string name, std::string folder = {})
      : name_(std::move(name)), folder_(std::move(folder)), link_(server, name_) {
    if (folder_.empty()) {
      char tmpl[] = "/tmp/kolvarn-pc-XXXXXX";
      if (!mkdtemp(tmpl)) throw std::runtime_error("mkdtemp failed");
      folder_ = tmpl;
    }
    fake_.platform().station = &link_;
    fake_.SetClock({2027, 1, 2, 12, 0, 0});
    program_ = std::make_unique<Program>(fake_.platform());
  }

  // The start-up's steps with the setup screens left out: the log replayed,
  // then the shared log opened (and waited for, on an empty folder).
  void Start() {
    Enter();
    Program& p = *program_;
    p.contest.SummaryCapacity = kSummaryMax;
    for (const char* file : {"Texts.lst", "DXCC.lst"}) {
      if (!FileExists(file)) WriteFileBytes(file, "");
    }
    LoadReferenceData(p);
    p.setup.OwnCall = "DL1ABC";
    AnalyseOwnCall(p.contest, p.ref, p.setup.OwnCall, p.setup.SentNumber);
    p.setup.SentNumber = "001";
    p.progress.LogExists = FileExists(LogFilePath(p.setup));
    StartNewLog(p);
    BeginLogging(p);
  }

  // A QSO through the real logging step.
  void Log(const std::string& call, const std::string& rcvd = "MO", int band = 4) {
    Enter();
    Program& p = *program_;
    p.setup.Band = static_cast<uint8_t>(band);
    p.clock.HourText = "12";
    p.clock.MinuteText = "05";
    p.entry.Call = call;
    p.entry.Rcvd = rcvd;
    LogQso(p);
  }
  // A QSO logged with the number the entry line shows, which then steps on.
  void LogNext(const std::string& call) {
    Log(call);
    AdvanceSentSerial(*program_);
  }
  std::string SentNumber() const { return program_->setup.SentNumber; }

  // The entry line's wait, until nothing more is delivered.
  void Serve() {
    Enter();
    while (ServeStationNews(*program_)) {
    }
  }

  std::vector<std::string> Calls() const {
    std::vector<std::string> calls;
    for (const Qso& q : program_->contest.QsoSummaryList) calls.push_back(q.Call.substr(0, q.Call.find(' ')));
    return calls;
  }
  // The QSO lines of the log file, by call.
  std::vector<std::string> LoggedCalls() {
    Enter();
    return QsoCallsOf(ReadFileOrEmpty(LogFilePath(program_->setup)));
  }

  void Enter() const { std::filesystem::current_path(folder_); }
  // The PC switched off (its program gone) and on again in the same folder.
  void Restart() {
    program_ = std::make_unique<Program>(fake_.platform());
    Start();
  }
  Program& program() { return *program_; }
  FakeStationLink& link() { return link_; }
  FakePlatform& fake() { return fake_; }
  const std::string& folder() const { return folder_; }
  void Remove() {
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }

 private:
  std::string name_;
  std::string folder_;
  FakePlatform fake_;
  FakeStationLink link_;
  std::unique_ptr<Program> program_;
};

class SharedLog : public ::testing::Test {
 protected:
  SharedLog() : cwd_(std::filesystem::current_path()) {}
  ~SharedLog() override {
    std::filesystem::current_path(cwd_);
    for (auto& pc : pcs_) pc->Remove();
  }
  // `before` runs before its start: keys to press while it starts, say.
  Pc& AddPc(const std::string& name, const std::function<void(Pc&)>& before = {}) {
    pcs_.push_back(std::make_unique<Pc>(server, name));
    if (before) before(*pcs_.back());
    pcs_.back()->Start();
    return *pcs_.back();
  }
  void ServeAll() {
    for (int round = 0; round < 3; ++round) {
      for (auto& pc : pcs_) pc->Serve();
    }
  }

  FakeStationServer server;

 private:
  std::filesystem::path cwd_;
  std::vector<std::unique_ptr<Pc>> pcs_;
};

using Calls = std::vector<std::string>;

TEST_F(SharedLog, EveryPcLogsEveryQsoOnceAndScoresTheWholeStation) {
  Pc& run = AddPc("RUN");
  Pc& mult = AddPc("MULT");
  Pc& third = AddPc("P3");
  run.Log("UA3AAA");
  run.Log("UA9BBB", "25");
  mult.Log("OH2CCC", "5", 2);
  ServeAll();
  for (Pc* pc : {&run, &mult, &third}) {
    EXPECT_EQ(pc->Calls().size(), 3u);
    EXPECT_EQ(pc->LoggedCalls().size(), 3u) << "the log file holds the whole station's QSOs";
  }
  EXPECT_EQ(third.Calls(), (Calls{"UA3AAA", "UA9BBB", "OH2CCC"})) << "in the stream's order";
  EXPECT_EQ(third.program().contest.QsoSummaryList[0].Origin, (QsoOrigin{"RUN", 1}));
  // The dupe check is the station's: a call another PC worked on this band is a dupe.
  third.Log("UA3AAA");
  EXPECT_TRUE(third.program().entry.IsDupe);
  third.Log("UA3AAA", "MO", 3);
  EXPECT_FALSE(third.program().entry.IsDupe) << "another band";

  // Every event again (a server that kept a repeat past its duplicate window): nothing changes.
  ServeAll();
  std::vector<StationDelivery> again;
  for (const auto& stored : server.Stream()) again.push_back({stored.station, stored.text});
  run.Enter();
  EXPECT_FALSE(ApplyStationEvents(run.program(), again));
  EXPECT_EQ(run.Calls().size(), 5u);
  EXPECT_EQ(run.LoggedCalls().size(), 5u);
}

TEST_F(SharedLog, QsosLoggedWhileTheServerIsDownAreSharedWhenItIsBack) {
  Pc& run = AddPc("RUN");
  Pc& mult = AddPc("MULT");
  server.Down();
  run.Log("UA3AAA");
  mult.Log("OH2CCC");
  ServeAll();
  EXPECT_EQ(run.Calls(), (Calls{"UA3AAA"})) << "each logs on alone";
  run.Enter();
  EXPECT_NE(SharedLogStateText(run.program()).find("no server answers"), std::string::npos);
  server.Up();
  ServeAll();
  EXPECT_EQ(run.Calls().size(), 2u);
  EXPECT_EQ(mult.Calls().size(), 2u);
}

TEST_F(SharedLog, AServerThatLostItsStoreIsRefilledByThePcs) {
  Pc& run = AddPc("RUN");
  Pc& mult = AddPc("MULT");
  run.Log("UA3AAA");
  run.Log("UA9BBB");
  mult.Log("OH2CCC");
  ServeAll();
  server.LoseStore();
  ServeAll();
  EXPECT_EQ(server.StreamCount("RUN"), 2u);
  EXPECT_EQ(server.StreamCount("MULT"), 1u);
  // A PC that joins now finds the whole log, and nobody has a QSO twice.
  Pc& late = AddPc("LATE");
  ServeAll();
  EXPECT_EQ(late.Calls().size(), 3u);
  EXPECT_EQ(run.Calls().size(), 3u);
  EXPECT_EQ(run.LoggedCalls().size(), 3u);
}

TEST_F(SharedLog, AReplacedPcWithAnEmptyFolderTakesTheLogBeforeItLogs) {
  Pc& run = AddPc("RUN");
  Pc& mult = AddPc("MULT");
  run.Log("UA3AAA");
  run.Log("UA9BBB");
  mult.Log("OH2CCC");
  ServeAll();
  // RUN's disk is gone; a new PC takes its name.
  Pc& again = AddPc("RUN");
  EXPECT_EQ(again.Calls(), (Calls{"UA3AAA", "UA9BBB", "OH2CCC"})) << "before the first entry line";
  again.Log("DL0XX");
  EXPECT_EQ(again.program().contest.QsoSummaryList.back().Origin, (QsoOrigin{"RUN", 3}))
      << "its own earlier events are its own again: no id is used twice";
  again.Enter();
  EXPECT_EQ(CrLfLines(ReadFileOrEmpty(OwnJournalPath("RUN"))).size(), 1u);
  EXPECT_EQ(SplitLines(ReadFileOrEmpty(OwnJournalPath("RUN"))).size(), 3u);
  ServeAll();
  EXPECT_EQ(mult.Calls().size(), 4u);
}

// Each PC counts its own numbers: whatever its folder holds, the next one
// follows every number its earlier runs sent, as the station's events show
// them. Another PC's numbers are its own business.
TEST_F(SharedLog, APcsOwnNumbersGoOnAfterEveryNumberItSentBefore) {
  enum class Then { kReplaced, kRestarted, kReplacedWithoutWaiting };
  struct Case {
    const char* name;
    Then then;
    std::vector<std::string> shown;  // the number at the start, and after each QSO logged
  };
  const Case cases[] = {
      {"replaced by an empty folder", Then::kReplaced, {"004", "005"}},
      // The log's last line is MULT's 001: no reason to send 002 again.
      {"restarted, the log ending in another PC's QSO", Then::kRestarted, {"004", "005"}},
      // Esc: the operator logs before the earlier events are in; the QSO in
      // progress keeps its number, the next one goes on after them.
      {"replaced, logging before the station's log is in", Then::kReplacedWithoutWaiting, {"001", "004"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeStationServer station;
    Pc run(station, "RUN");
    Pc mult(station, "MULT");
    run.Start();
    mult.Start();
    for (const char* call : {"UA3AAA", "UA3BBB", "UA3CCC"}) run.LogNext(call);
    mult.LogNext("OH2CCC");
    for (int round = 0; round < 2; ++round) {
      run.Serve();
      mult.Serve();
    }
    std::unique_ptr<Pc> replaced;
    Pc* pc = &run;
    if (c.then == Then::kRestarted) {
      run.Restart();
    } else {
      if (c.then == Then::kReplacedWithoutWaiting) station.Down();
      replaced = std::make_unique<Pc>(station, "RUN");
      if (c.then == Then::kReplacedWithoutWaiting) replaced->fake().Press(key::kEsc);
      replaced->Start();
      pc = replaced.get();
    }
    EXPECT_EQ(pc->SentNumber(), c.shown[0]);
    station.Up();
    pc->Serve();
    pc->LogNext("DL0XX");
    EXPECT_EQ(pc->SentNumber(), c.shown[1]);
    if (replaced) replaced->Remove();
    run.Remove();
    mult.Remove();
  }
}

TEST_F(SharedLog, EscLogsAtOnceWhenNoServerAnswersAndNoEarlierNumberIsUsedAgain) {
  Pc& run = AddPc("RUN");
  run.Log("UA3AAA");
  ServeAll();
  server.Down();
  // RUN replaced while the server is down: the operator does not wait.
  Pc& again = AddPc("RUN", [](Pc& pc) {
    pc.fake().Press('x');  // refused: nothing is typed before the log is in
    pc.fake().Press(key::kEsc);
  });
  EXPECT_TRUE(again.Calls().empty());
  EXPECT_TRUE(again.program().entry.Call.empty());
  again.Log("DL0XX");
  EXPECT_GT(again.program().contest.QsoSummaryList.back().Origin.Id, 1000u);
  server.Up();
  ServeAll();
  EXPECT_EQ(again.Calls(), (Calls{"DL0XX", "UA3AAA"}));
  EXPECT_EQ(server.StreamCount("RUN"), 2u) << "two events, two ids";
}

TEST_F(SharedLog, ARestartKnowsWhoseEachLogLineIsAndMendsACrashBetweenCopyAndLog) {
  Pc& run = AddPc("RUN");
  Pc& mult = AddPc("MULT");
  run.Log("UA3AAA");
  run.Log("UA9BBB");
  ServeAll();
  // MULT went down after keeping RUN's second QSO in its copy but before its log line.
  mult.Enter();
  const std::string log_path = LogFilePath(mult.program().setup);
  std::string log = ReadFileOrEmpty(log_path);
  log.erase(log.rfind("\r\n", log.size() - 3) + 2);
  WriteFileBytes(log_path, log);
  mult.Restart();
  EXPECT_EQ(mult.Calls(), (Calls{"UA3AAA", "UA9BBB"}));
  EXPECT_EQ(mult.program().contest.QsoSummaryList[0].Origin, (QsoOrigin{"RUN", 1}));
  EXPECT_EQ(mult.program().contest.QsoSummaryList[1].Origin, (QsoOrigin{"RUN", 2}));
  // The stream delivers everything again after the restart: nothing doubles,
  // and a deletion on RUN finds its QSO on MULT.
  run.Enter();
  DeleteLastQso(run.program());
  ServeAll();
  EXPECT_EQ(mult.Calls(), (Calls{"UA3AAA"}));
  EXPECT_EQ(mult.LoggedCalls(), (Calls{"UA3AAA"}));
}

TEST_F(SharedLog, AnotherPcsQsoIsChangedOnlyThere) {
  Pc& run = AddPc("RUN");
  Pc& mult = AddPc("MULT");
  run.Log("UA3AAA");
  ServeAll();
  mult.Enter();
  DeleteLastQso(mult.program());
  EXPECT_EQ(mult.Calls(), (Calls{"UA3AAA"}));
  EXPECT_NE(mult.fake().Row(13).find("PC RUN's: delete it there"), std::string::npos) << mult.fake().ScreenDump();
  EXPECT_EQ(RefuseChangeOfOthersQso(mult.program(), mult.program().contest.QsoSummaryList[0]),
            "a QSO of PC RUN: change it there");
  // RUN's own deletion and its undo reach MULT; the undone QSO is logged anew.
  run.Enter();
  DeleteLastQso(run.program());
  RestoreDeletedQso(run.program());
  ServeAll();
  EXPECT_EQ(mult.Calls(), (Calls{"UA3AAA"}));
  EXPECT_EQ(mult.program().contest.QsoSummaryList[0].Origin, (QsoOrigin{"RUN", 3}));
}

TEST_F(SharedLog, MalformedForeignAndMisaddressedEventsAreSkippedWithANotice) {
  Pc& run = AddPc("RUN");
  Pc& mult = AddPc("MULT");
  mult.Log("OH2CCC");
  const std::string good = server.Stream().back().text;
  const auto with = [&good](const std::string& from, const std::string& to) {
    std::string text = good;
    return text.replace(text.find(from), from.size(), to);
  };
  server.Plant("MULT", "x1", "garbage\x1b]0;owned\x07");
  server.Plant("MULT", "x2", good + std::string(2000, 'A'));
  server.Plant("MULT", "x3", with("MULT-1", "MULT-7").replace(good.find("DL1ABC"), 6, "UA1ZZZ"));
  server.Plant("EVIL", "x4", with("MULT-1", "MULT-8"));  // another PC's subject
  server.Plant("MULT", "x5", with("|2027|", "|2026|").replace(good.find("MULT-1"), 6, "MULT-9"));
  server.Plant("MULT", "MULT-2", with("MULT-1", "MULT-2").replace(good.find("OH2CCC"), 6, "OH2DDD"));
  ServeAll();
  EXPECT_EQ(run.Calls(), (Calls{"OH2CCC", "OH2DDD"})) << "the good ones around the bad ones";
  EXPECT_EQ(run.program().shared.Skipped, 5);
  EXPECT_NE(run.program().shared.LastSkipped.find("another contest"), std::string::npos);
  for (int y = 1; y <= 25; ++y) {
    EXPECT_EQ(run.fake().Row(y).find('\x1b'), std::string::npos) << "no control byte reaches the screen";
  }
}

TEST_F(SharedLog, ARefusedPcLogsOnAloneAndSaysWhy) {
  Pc& run = AddPc("RUN");
  run.link().Refuse("the name RUN is online on another PC");
  run.Log("UA3AAA");
  run.Serve();
  EXPECT_EQ(run.LoggedCalls(), (Calls{"UA3AAA"}));
  EXPECT_EQ(server.StreamCount("RUN"), 0u);
  const std::string notice = run.fake().TextIn(area::kNeededMults, 1) + run.fake().TextIn(area::kNeededMults, 2);
  EXPECT_NE(notice.find("Station: refused: the"), std::string::npos) << run.fake().ScreenDump();
  EXPECT_NE(notice.find("name RUN is online on"), std::string::npos) << run.fake().ScreenDump();
}

// The whole program on the fake platform: another PC's QSOs arrive while the
// operator types, and the operator's QSO goes out.
class SharedLogOperating : public Scenario {
 protected:
  static std::string OthersQso(uint64_t seq, const std::string& call) {
    StationEvent e;
    e.Station = "MULT";
    e.Seq = seq;
    e.OwnCall = "DL1ABC";
    e.Year = "2027";
    e.Entry.Date = "JAN.02.2027";
    e.Entry.Year = "2027";
    e.Entry.Time = "11:59";
    e.Entry.Call = call + std::string(12 - call.size(), ' ');
    e.Entry.Sent = "001 ";
    e.Entry.Rcvd = "MO  ";
    return EncodeEvent(e);
  }
};

TEST_F(SharedLogOperating, AnotherPcsQsoArrivesWhileTheOperatorTypesAndNeverTouchesTheEntryLine) {
  FakeStationServer server;
  FakeStationLink link(server, "RUN");
  fake.platform().station = &link;
  link.OnNews([this] { fake.NewsAt(fake.NowMs() + 1, News::kStation); });
  fake.SetClock({2027, 1, 2, 12, 0, 0});
  server.Plant("MULT", "MULT-1", OthersQso(1, "OH1AAA"));
  Type("ua3");
  fake.Do([&] { server.Plant("MULT", "MULT-2", OthersQso(2, "OH2CCC")); });
  fake.Pause(50);
  Type("aaa 5");
  Press(key::kEnter);
  fake.SetIdleLimitMs(100);
  RunOperating();
  EXPECT_EQ(QsoCallsOf(ReadFileOrEmpty("DL1ABC.log")), (std::vector<std::string>{"OH1AAA", "OH2CCC", "UA3AAA"}))
      << "the first before logging began, the second while UA3 was typed";
  ASSERT_EQ(server.StreamCount("RUN"), 1u);
  EXPECT_NE(server.Stream().back().text.find("|RUN-1|DL1ABC|2027|JAN.02.2027|2027|4|14 |1|CW|12:00|UA3AAA"),
            std::string::npos)
      << server.Stream().back().text;
  EXPECT_NE(fake.ScreenDump().find("OH2CCC"), std::string::npos) << "in the recent QSOs";
}

// A refusal (wrong credentials, a name online elsewhere) comes while an empty
// folder waits for the station's log: the wait ends, the refusal stays until
// the operator's next key, whatever notice comes meanwhile, and the PC logs alone.
TEST_F(SharedLogOperating, ARefusalEndsTheWaitAndStaysUntilTheNextKey) {
  FakeStationServer server;
  FakeStationLink link(server, "RUN");
  fake.platform().station = &link;
  link.OnNews([this] { fake.NewsAt(fake.NowMs() + 1, News::kStation); });
  fake.SetClock({2027, 1, 2, 12, 0, 0});
  server.Plant("MULT", "MULT-1", OthersQso(1, "OH1AAA"));
  server.Down();  // nothing is delivered before the refusal
  const auto notice = [this] {
    return fake.TextIn(area::kNeededMults, 1) + "|" + fake.TextIn(area::kNeededMults, 2);
  };
  link.Refuse("wrong credentials for RUN at nats://10.99.0.10:4222 (Authorization Violation)");
  std::vector<std::string> seen;
  fake.Do([&] {
    seen.push_back(notice());
    ShowBriefNotice(program, "Radio: no answer");
    seen.push_back(notice());
  });
  Type("u");
  fake.Do([&] {
    ShowBriefNotice(program, "Radio: 14.5 MHz");
    seen.push_back(notice());
  });
  Type("a3aaa 5");
  Press(key::kEnter);
  fake.SetIdleLimitMs(100);
  RunOperating();
  const std::string refusal = "Station: refused: wrong   |credentials for RUN at... ";
  ASSERT_EQ(seen.size(), 3u) << "the wait ended on the refusal";
  EXPECT_EQ(seen[0], refusal) << fake.ScreenDump();
  EXPECT_EQ(seen[1], refusal) << "a notice before the next key waits behind the refusal";
  EXPECT_EQ(seen[2].substr(0, 16), "Radio: 14.5 MHz ") << "after the key, notices are shown at once";
  EXPECT_EQ(QsoCallsOf(ReadFileOrEmpty("DL1ABC.log")), (std::vector<std::string>{"UA3AAA"}));
  server.Up();
  EXPECT_EQ(server.StreamCount("RUN"), 0u) << "a refused PC logs alone";
}

}  // namespace
}  // namespace kolvarn::testing
