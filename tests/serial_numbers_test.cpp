// The station's shared serial numbers: PCs drawing from blocks of one counter,
// through partitions, a server that lost writes, and a PC stopped between
// sending a number and logging it.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "fake_platform.h"
#include "fake_serial_counter.h"
#include "keying_trace.h"
#include "logfile/log_format.h"
#include "platform/keys.h"
#include "scenario.h"
#include "station/serial_numbers.h"
#include "station/shared_log.h"
#include "station/station_event.h"

namespace kolvarn::testing {
namespace {

// One PC of the station: its program, its journal in the shared test folder
// (named after the PC), its link to the servers.
struct Pc {
  Pc(FakeSerialServer& server, const std::string& name, SerialRule rule = SerialRule::kStation,
     bool with_counter = true)
      : program(fake.platform()), counter(server, name) {
    if (with_counter) fake.platform().serials = &counter;
    program.setup.OwnCall = "DL1ABC";
    program.clock.YearText = "2001";
    program.serials.rule = rule;
    program.serials.station = name;
    program.serials.journal = name + ".nr";
  }
  void Start() { OpenSerials(program); }

  // The QSO in progress gets its number and is logged with what the entry
  // line shows; 0 when no number was left.
  uint32_t LogOne() {
    ServeSerials(program);
    if (!ReserveSerial(program)) {
      EXPECT_EQ(program.setup.SentNumber, kNoSerialText);
      return 0;
    }
    const uint32_t n = program.serials.reserved;
    EXPECT_EQ(program.setup.SentNumber, ZeroFilledNumber(std::to_string(n)));
    Qso q;
    q.Band = program.setup.Band;
    q.Sent = program.setup.SentNumber + std::string(4 - program.setup.SentNumber.size(), ' ');
    program.contest.QsoSummaryList.push_back(q);
    SerialLogged(program);
    return n;
  }

  FakePlatform fake;
  Program program;
  FakeSerialCounter counter;
};

// Every number once, none 0.
void ExpectNoRepeat(const std::vector<uint32_t>& numbers) {
  std::set<uint32_t> seen;
  for (const uint32_t n : numbers) {
    EXPECT_NE(n, 0u);
    EXPECT_TRUE(seen.insert(n).second) << "number " << n << " used twice";
  }
}

std::vector<std::unique_ptr<Pc>> Station(FakeSerialServer& server, int pcs) {
  std::vector<std::unique_ptr<Pc>> out;
  for (int i = 0; i < pcs; ++i) {
    out.push_back(std::make_unique<Pc>(server, "PC" + std::to_string(i + 1)));
    out.back()->Start();
  }
  return out;
}

TEST(SharedSerials, PcsDrawingAtOnceNeverShareANumber) {
  for (const int pcs : {2, 3}) {
    TempDir dir;
    FakeSerialServer server;
    std::vector<std::unique_ptr<Pc>> station = Station(server, pcs);
    std::vector<uint32_t> all;
    for (int round = 0; round < 60; ++round) {
      // The workers' compare-and-sets in a changing order, each PC logging in between.
      for (int k = 0; k < pcs; ++k) station[static_cast<size_t>((round + k) % pcs)]->counter.Work();
      for (auto& pc : station) {
        const uint32_t before = pc->program.serials.sequences[""].highest;
        const uint32_t n = pc->LogOne();
        all.push_back(n);
        EXPECT_LE(n, pc->program.serials.sequences[""].highest);
        EXPECT_TRUE(before == 0 || n != before);
      }
    }
    ExpectNoRepeat(all);
    EXPECT_EQ(all.size(), static_cast<size_t>(60 * pcs));
  }
}

TEST(SharedSerials, APartitionedPcLogsOnFromItsBlocksAndNeverRepeats) {
  TempDir dir;
  FakeSerialServer server;
  std::vector<std::unique_ptr<Pc>> station = Station(server, 2);
  std::vector<uint32_t> all;
  for (int i = 0; i < 3; ++i) {
    for (auto& pc : station) pc->counter.Work();
    for (auto& pc : station) all.push_back(pc->LogOne());
  }
  // Both sides cut off; each draws what it holds ahead, and then has none.
  int drawn_cut_off[2] = {0, 0};
  for (size_t k = 0; k < 2; ++k) {
    Pc& pc = *station[k];
    pc.counter.reachable = false;
    pc.counter.Work();
    for (uint32_t n = pc.LogOne(); n != 0; n = pc.LogOne()) {
      all.push_back(n);
      ++drawn_cut_off[k];
    }
    EXPECT_EQ(pc.program.setup.SentNumber, kNoSerialText);
  }
  EXPECT_GE(drawn_cut_off[0], static_cast<int>(kSerialLowWater));
  EXPECT_GE(drawn_cut_off[1], static_cast<int>(kSerialLowWater));
  // Healed: blocks come again, above everything used.
  for (auto& pc : station) {
    pc->counter.reachable = true;
    pc->counter.Work();
    ServeSerials(pc->program);
    ShowSharedSerial(pc->program);
    EXPECT_NE(pc->program.setup.SentNumber, kNoSerialText);
  }
  for (int i = 0; i < 15; ++i) {
    for (auto& pc : station) pc->counter.Work();
    for (auto& pc : station) all.push_back(pc->LogOne());
  }
  ExpectNoRepeat(all);
}

// The server restarts without its last writes, or with an empty store: no
// number a PC used or holds is handed out again, whichever PC is back first.
TEST(SharedSerials, AServerThatLostWritesHandsOutNothingAgain) {
  struct Case {
    const char* name;
    bool empty;
    bool first_back_is_the_one_ahead;
  };
  const Case cases[] = {
      {"lost writes, PC ahead back first", false, true},
      {"lost writes, PC behind back first", false, false},
      {"empty, PC ahead back first", true, true},
      {"empty, PC behind back first", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    FakeSerialServer server;
    std::vector<std::unique_ptr<Pc>> station = Station(server, 2);
    std::vector<uint32_t> all;
    for (int i = 0; i < 5; ++i) {
      for (auto& pc : station) pc->counter.Work();
      for (auto& pc : station) all.push_back(pc->LogOne());
    }
    server.Sync();
    // PC1 goes on alone for a while: its blocks are the writes that get lost.
    Pc& ahead = *station[0];
    Pc& behind = *station[1];
    for (int i = 0; i < 25; ++i) {
      ahead.counter.Work();
      behind.counter.Work();  // online, and watching the counter
      all.push_back(ahead.LogOne());
    }
    if (c.empty) {
      server.Empty();
    } else {
      server.LoseUnsyncedWrites();
    }
    for (auto& pc : station) pc->counter.Reconnect();
    Pc& first = c.first_back_is_the_one_ahead ? ahead : behind;
    Pc& second = c.first_back_is_the_one_ahead ? behind : ahead;
    for (int i = 0; i < 25; ++i) {
      first.counter.Work();
      all.push_back(first.LogOne());
    }
    for (int i = 0; i < 25; ++i) {
      for (auto& pc : {&first, &second}) pc->counter.Work();
      for (auto& pc : {&first, &second}) all.push_back(pc->LogOne());
    }
    ExpectNoRepeat(all);
  }
}

// A single server comes back empty while the PC that drew the newest numbers,
// more than the margin beyond the others' own, stays away. The PC that watched
// the counter climb raises it past them, whether it ran on or was restarted
// meanwhile (what it saw is in its journal, not only in its memory).
TEST(SharedSerials, APcThatSawTheCounterClimbRaisesAnEmptiedServerPastIt) {
  for (const bool restarted : {false, true}) {
    SCOPED_TRACE(restarted ? "the watching PC restarted" : "the watching PC ran on");
    TempDir dir;
    FakeSerialServer server;
    std::vector<std::unique_ptr<Pc>> station = Station(server, 2);
    std::vector<uint32_t> all;
    for (int i = 0; i < 3; ++i) {
      for (auto& pc : station) pc->counter.Work();
      for (auto& pc : station) all.push_back(pc->LogOne());
    }
    Pc& ahead = *station[0];
    std::unique_ptr<Pc> watcher = std::move(station[1]);
    for (uint32_t i = 0; i < kSerialLossMargin + 30; ++i) {
      ahead.counter.Work();
      watcher->counter.Work();
      all.push_back(ahead.LogOne());
      ServeSerials(watcher->program);  // its entry line's wait
    }
    server.Empty();
    if (restarted) {
      auto again = std::make_unique<Pc>(server, "PC2");
      again->program.contest.QsoSummaryList = watcher->program.contest.QsoSummaryList;
      watcher = std::move(again);
      watcher->Start();
    } else {
      watcher->counter.Reconnect();
    }
    for (uint32_t i = 0; i < kSerialLossMargin + 30; ++i) {
      watcher->counter.Work();
      all.push_back(watcher->LogOne());
    }
    ExpectNoRepeat(all);
  }
}

// A PC stopped after a number was sent and before the QSO was logged: the
// start voids it, and neither it nor any held number is used twice.
TEST(SharedSerials, ANumberSentAndNotLoggedIsVoidedAtTheNextStart) {
  for (const bool with_counter : {true, false}) {
    SCOPED_TRACE(with_counter ? "with servers" : "alone");
    TempDir dir;
    FakeSerialServer server;
    std::vector<uint32_t> logged;
    uint32_t sent_then_killed = 0;
    std::vector<Qso> log;
    {
      Pc pc(server, "PC1", SerialRule::kStation, with_counter);
      pc.Start();
      pc.counter.Work();
      for (int i = 0; i < 4; ++i) logged.push_back(pc.LogOne());
      ASSERT_TRUE(ReserveSerial(pc.program));
      sent_then_killed = pc.program.serials.reserved;
      log = pc.program.contest.QsoSummaryList;
    }
    Pc again(server, "PC1", SerialRule::kStation, with_counter);
    again.program.contest.QsoSummaryList = log;
    again.Start();
    const std::string journal = ReadFileOrEmpty("PC1.nr");
    EXPECT_NE(journal.find("|NR-|PC1-"), std::string::npos);
    EXPECT_NE(journal.find("|" + ZeroFilledNumber(std::to_string(sent_then_killed)) + "|\n"), std::string::npos);
    EXPECT_EQ(again.program.serials.reserved, 0u);
    ShowSharedSerial(again.program);
    EXPECT_EQ(again.program.setup.SentNumber, ZeroFilledNumber(std::to_string(sent_then_killed + 1)))
        << "the rest of the block is held again";
    for (int i = 0; i < 20; ++i) {
      again.counter.Work();
      logged.push_back(again.LogOne());
    }
    logged.push_back(sent_then_killed);
    ExpectNoRepeat(logged);
    // Started once more: nothing is voided twice.
    Pc third(server, "PC1", SerialRule::kStation, with_counter);
    third.program.contest.QsoSummaryList = again.program.contest.QsoSummaryList;
    third.Start();
    const std::string after = ReadFileOrEmpty("PC1.nr");
    EXPECT_EQ(after.substr(0, journal.size()), journal);
    EXPECT_EQ(after.find("NR-", journal.size()), std::string::npos) << after.substr(journal.size());
  }
}

// An entry line emptied after its number went out voids it; the next QSO
// gets the next number. Per band, each band counts on its own.
TEST(SharedSerials, VoidedNumbersLeaveAGapAndBandsCountApart) {
  TempDir dir;
  FakeSerialServer server;
  Pc pc(server, "PC1", SerialRule::kBand, false);
  pc.program.setup.Band = 2;
  pc.Start();
  EXPECT_EQ(pc.LogOne(), 1u);
  ASSERT_TRUE(ReserveSerial(pc.program));
  EXPECT_EQ(pc.program.setup.SentNumber, "002");
  VoidSerial(pc.program);
  EXPECT_EQ(pc.LogOne(), 3u);
  pc.program.setup.Band = 5;
  EXPECT_EQ(pc.LogOne(), 1u);
  ASSERT_TRUE(ReserveSerial(pc.program));
  pc.program.setup.Band = 2;  // a band change with a number reserved voids it
  EXPECT_EQ(pc.LogOne(), 4u);
  pc.program.setup.Band = 5;
  EXPECT_EQ(pc.LogOne(), 3u);
  const std::string journal = ReadFileOrEmpty("PC1.nr");
  EXPECT_NE(journal.find("|NR-|PC1-"), std::string::npos);
}

// With a shared log, reservations travel in its journal, and another PC's
// reservation of a number this PC holds (a server that lost writes handed the
// block out twice) drops it from what this PC holds.
TEST(SharedSerials, OtherPcsReservationsSeenInTheSharedLogAreNeverDrawn) {
  TempDir dir;
  FakeSerialServer server;
  Pc pc(server, "PC2");
  SharedLogState& shared = pc.program.shared;
  shared.Active = true;
  shared.Name = "PC2";
  shared.OwnCall = "DL1ABC";
  shared.Year = "2001";
  shared.JournalPath = OwnJournalPath("PC2");
  shared.CopyPath = kStationCopyPath;
  pc.Start();
  pc.counter.Work();
  ServeSerials(pc.program);
  EXPECT_EQ(NextSerial(pc.program), 1u);

  StationEvent other;
  other.Kind = EventKind::kSerialReserved;
  other.Station = "PC1";
  other.Seq = 7;
  other.OwnCall = "DL1ABC";
  other.Year = "2001";
  other.Serial = "025";  // from a block of its own: nothing of ours
  ApplyStationEvents(pc.program, {{"PC1", EncodeEvent(other)}});
  EXPECT_FALSE(ServeSerials(pc.program));
  EXPECT_EQ(NextSerial(pc.program), 1u);
  EXPECT_GE(server.store.held[""]["PC2"], 25u) << "the counter is told what the journals show";
  other.Seq = 8;
  other.Serial = "001";  // one we hold
  ApplyStationEvents(pc.program, {{"PC1", EncodeEvent(other)}});
  EXPECT_TRUE(ServeSerials(pc.program));
  EXPECT_EQ(NextSerial(pc.program), 2u);

  EXPECT_EQ(pc.LogOne(), 2u);
  const std::string journal = ReadFileOrEmpty(OwnJournalPath("PC2"));
  EXPECT_NE(journal.find("|NR+|PC2-1|DL1ABC|2001|002|"), std::string::npos) << journal;
  EXPECT_EQ(ReadFileOrEmpty("PC2.nr").find("NR+"), std::string::npos) << "only the blocks held stay apart";
}

// The whole program on one PC of a station whose other PCs have used numbers
// up to 57: the message's "#" keys the number reserved, the log holds it, and
// the next QSO shows the next one.
class SharedSerialScenario : public Scenario {
 protected:
  SharedSerialScenario() : counter(server, "PC2") {
    server.store.counter[""] = 57;
    counter.grant_at_once = true;
    fake.platform().serials = &counter;
    program.serials.rule = SerialRule::kStation;
    program.serials.station = "PC2";
  }
  FakeSerialServer server;
  FakeSerialCounter counter;
};

TEST_F(SharedSerialScenario, TheNumberKeyedIsTheNumberLogged) {
  WriteFileBytes("Texts.lst", "F1: CQ TEST $\r\nF2: 5NN #\r\n");
  Type("ok1abc");
  PressExt(key::kF2);
  fake.Pause(3000);
  Type(" 12");
  Press(key::kEnter);
  fake.Pause(500);
  Type("ok2xyz");  // an entry line left unlogged: its number is never sent
  fake.SetIdleLimitMs(100);
  RunOperating();
  EXPECT_EQ(DecodeMorse(fake, 37'000), "5NN T58");
  const std::vector<std::string> lines = CrLfLines(ReadFileOrEmpty("DL1ABC.log"));
  const auto qso = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find("OK1ABC") != std::string::npos; });
  ASSERT_NE(qso, lines.end()) << ReadFileOrEmpty("DL1ABC.log");
  EXPECT_NE(qso->find("OK1ABC       599 058   599 012"), std::string::npos) << *qso;
  EXPECT_EQ(program.setup.SentNumber, "059") << "the next one held, shown";
  const std::string journal = ReadFileOrEmpty("DL1ABC.nr");
  EXPECT_NE(journal.find("|NR+|PC2-1|DL1ABC|"), std::string::npos) << journal;
  EXPECT_NE(journal.find("held|"), std::string::npos);
}

// On SSB the number is given when the cursor enters the exchange field: it is
// reserved then, and an entry line wiped afterwards voids it (a gap).
TEST_F(SharedSerialScenario, OnSsbTheExchangeFieldReservesAndAWipeVoids) {
  program.setup.Mode = kSsb;
  Type("ok1abc 12");
  Press(key::kEnter);
  Type("ok2xyz 3");
  PressExt(key::kAltW);
  Type("ok3abc 45");
  Press(key::kEnter);
  fake.SetIdleLimitMs(100);
  RunOperating();
  const std::string log = ReadFileOrEmpty("DL1ABC.log");
  EXPECT_NE(log.find("OK1ABC       59  058   59  012"), std::string::npos) << log;
  EXPECT_NE(log.find("OK3ABC       59  060   59  045"), std::string::npos) << log;
  EXPECT_EQ(log.find("OK2XYZ"), std::string::npos);
  const std::string journal = ReadFileOrEmpty("DL1ABC.nr");
  EXPECT_NE(journal.find("|NR+|PC2-2|DL1ABC|2001|059|"), std::string::npos) << journal;
  EXPECT_NE(journal.find("|NR-|PC2-3|DL1ABC|2001|059|"), std::string::npos) << journal;
}

// Cut off with no number held: the message with "#" is not sent at all, the
// entry line shows the dashes, and the QSO is logged with them.
TEST_F(SharedSerialScenario, WithNoNumberLeftNothingIsSentAsANumber) {
  counter.reachable = false;
  WriteFileBytes("Texts.lst", "F1: CQ TEST $\r\nF2: 5NN #\r\n");
  Type("ok1abc");
  PressExt(key::kF2);
  fake.Pause(3000);
  Type(" 12");
  Press(key::kEnter);
  fake.SetIdleLimitMs(100);
  RunOperating();
  EXPECT_EQ(DecodeMorse(fake, 37'000), "");
  const std::string log = ReadFileOrEmpty("DL1ABC.log");
  EXPECT_NE(log.find("OK1ABC       599 ----  599 012"), std::string::npos) << log;
  EXPECT_EQ(program.setup.SentNumber, kNoSerialText);
}

}  // namespace
}  // namespace kolvarn::testing
