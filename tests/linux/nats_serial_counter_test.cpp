// The serial counter in a real nats-server's key-value store on loopback:
// PCs drawing at once get disjoint blocks, a server back with an empty store
// hands out nothing a PC holds, and a stopped server holds up no call.
#include "platform/linux/nats_serial_counter.h"

#include <gtest/gtest.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "nats_server_process.h"

namespace kolvarn::linux_platform {
namespace {

using kolvarn::testing::NatsServerProcess;
using Clock = std::chrono::steady_clock;

bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds within = std::chrono::seconds(15)) {
  const auto until = Clock::now() + within;
  while (!done()) {
    if (Clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

std::unique_ptr<NatsSerialCounter> PcOn(const NatsServerProcess& server, const std::string& name) {
  NatsSerialSettings s;
  s.servers = {server.Url()};
  s.pc = name;
  s.wait_ms = 500;
  auto counter = std::make_unique<NatsSerialCounter>(s);
  counter->Open("DL1ABC", "2001");
  return counter;
}

// Asks for one block and waits for it.
std::optional<SerialGrant> DrawBlock(SerialCounter& c, const std::string& sequence, uint32_t count) {
  c.Request(sequence, count);
  std::vector<SerialGrant> got;
  if (!WaitFor([&] {
        got = c.TakeGrants();
        return !got.empty();
      })) {
    return std::nullopt;
  }
  return got.front();
}

class NatsSerialCounterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!server.Start()) GTEST_SKIP() << "nats-server is not installed or did not start";
  }
  NatsServerProcess server;
};

TEST_F(NatsSerialCounterTest, ThreePcsDrawingAtOnceGetDisjointBlocks) {
  std::vector<std::unique_ptr<NatsSerialCounter>> pcs;
  for (const char* name : {"RUN", "MULT", "S_AND_P"}) pcs.push_back(PcOn(server, name));
  std::vector<std::vector<SerialGrant>> grants(pcs.size());
  std::vector<std::thread> drawing;
  for (size_t k = 0; k < pcs.size(); ++k) {
    drawing.emplace_back([&, k] {
      for (int i = 0; i < 15; ++i) {
        const std::optional<SerialGrant> g = DrawBlock(*pcs[k], "", 5);
        if (!g) return;
        grants[k].push_back(*g);
        pcs[k]->SetFloor("", g->last);
      }
    });
  }
  for (std::thread& t : drawing) t.join();
  std::vector<uint32_t> numbers;
  for (const auto& mine : grants) {
    EXPECT_EQ(mine.size(), 15u);
    for (const SerialGrant& g : mine) {
      EXPECT_EQ(g.last - g.first + 1, 5u);
      for (uint32_t n = g.first; n <= g.last; ++n) numbers.push_back(n);
    }
  }
  std::sort(numbers.begin(), numbers.end());
  EXPECT_EQ(std::adjacent_find(numbers.begin(), numbers.end()), numbers.end()) << "a number granted twice";
  ASSERT_FALSE(numbers.empty());
  EXPECT_EQ(numbers.front(), 1u);
  // Bands count apart.
  const std::optional<SerialGrant> band = DrawBlock(*pcs[0], "3", 10);
  ASSERT_TRUE(band);
  EXPECT_EQ(band->first, 1u);
}

TEST_F(NatsSerialCounterTest, AServerBackEmptyHandsOutNothingAPcHolds) {
  auto run = PcOn(server, "RUN");
  const std::optional<SerialGrant> first = DrawBlock(*run, "", 10);
  ASSERT_TRUE(first);
  run->SetFloor("", 47);  // its journal shows numbers up to 47
  ASSERT_TRUE(WaitFor([&] { return run->Reachable(); }));
  server.Kill();
  ASSERT_TRUE(server.Start({}, /*empty=*/true));
  // Back: RUN reconnects on its own and puts back what it holds.
  ASSERT_TRUE(WaitFor([&] {
    const std::optional<SerialGrant> g = DrawBlock(*run, "", 1);
    return g && g->first > 47;
  }));
  auto mult = PcOn(server, "MULT");
  const std::optional<SerialGrant> g = DrawBlock(*mult, "", 10);
  ASSERT_TRUE(g);
  EXPECT_GT(g->first, 47u + kSerialLossMargin) << "beyond the margin: other PCs may hold more unseen";
}

// MULT watched RUN draw far ahead and was restarted; the server comes back
// empty and RUN stays away. Given back the highest counter it saw (as its
// journal keeps it), after its connect or before, MULT draws past it and the
// margin, never into RUN's numbers.
TEST_F(NatsSerialCounterTest, ARestartedPcGivenTheCounterItSawDrawsPastItFromAnEmptiedServer) {
  for (const bool floor_first : {true, false}) {
    SCOPED_TRACE(floor_first ? "the floor before the open" : "the floor after the open");
    ASSERT_TRUE(server.Running() || server.Start({}, /*empty=*/true));
    auto run = PcOn(server, "RUN");
    auto mult = PcOn(server, "MULT");
    const std::optional<SerialGrant> own = DrawBlock(*mult, "", 10);
    ASSERT_TRUE(own);
    mult->SetFloor("", own->last);
    const std::optional<SerialGrant> ahead = DrawBlock(*run, "", 150);
    ASSERT_TRUE(ahead);
    uint32_t seen = 0;
    ASSERT_TRUE(WaitFor([&] {
      for (const auto& [sequence, n] : mult->TakeSeen()) {
        if (sequence.empty()) seen = std::max(seen, n);
      }
      return seen >= ahead->last;
    })) << "MULT reports the counter as RUN drew";
    run.reset();
    mult.reset();
    server.Kill();
    ASSERT_TRUE(server.Start({}, /*empty=*/true));
    NatsSerialSettings s;
    s.servers = {server.Url()};
    s.pc = "MULT";
    s.wait_ms = 500;
    NatsSerialCounter again(s);
    if (floor_first) again.SetFloor("", seen);
    again.Open("DL1ABC", "2001");
    if (!floor_first) again.SetFloor("", seen);
    const std::optional<SerialGrant> g = DrawBlock(again, "", 10);
    ASSERT_TRUE(g);
    EXPECT_GT(g->first, ahead->last + kSerialLossMargin);
    server.Kill();
  }
}

double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

TEST_F(NatsSerialCounterTest, AUsedUpSequenceGrantsNothingAndLeavesTheWorkerIdle) {
  auto run = PcOn(server, "RUN");
  const std::optional<SerialGrant> all = DrawBlock(*run, "", 9999);
  ASSERT_TRUE(all);
  EXPECT_EQ(all->last, 9999u);
  run->Request("", 10);
  const double before = ProcessCpuSeconds();
  std::this_thread::sleep_for(std::chrono::seconds(1));
  EXPECT_TRUE(run->TakeGrants().empty());
  // A worker asking again and again for what cannot be had would spend the
  // second on it.
  EXPECT_LT(ProcessCpuSeconds() - before, 0.1);
  EXPECT_TRUE(run->Reachable());
}

TEST_F(NatsSerialCounterTest, AStoppedServerHoldsUpNoCall) {
  auto run = PcOn(server, "RUN");
  ASSERT_TRUE(DrawBlock(*run, "", 10));
  server.Stall();
  const auto start = Clock::now();
  for (int i = 0; i < 50; ++i) {
    run->Request("", 10);
    run->SetFloor("", static_cast<uint32_t>(10 + i));
    (void)run->TakeGrants();
    (void)run->Reachable();
  }
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(200));
  EXPECT_TRUE(WaitFor([&] { return !run->Reachable(); }, std::chrono::seconds(5)));
  server.Resume();
  std::vector<SerialGrant> got;
  ASSERT_TRUE(WaitFor([&] {
    for (const SerialGrant& g : run->TakeGrants()) got.push_back(g);
    return !got.empty();
  }));
  EXPECT_GT(got.front().first, 59u);
}

}  // namespace
}  // namespace kolvarn::linux_platform
