#include "platform/linux/system_services.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <ctime>
#include <thread>

namespace kolvarn::linux_platform {
namespace {

TEST(Memory, KilobyteFieldsOfProcFiles) {
  const char* meminfo =
      "MemTotal:       16318256 kB\n"
      "MemFree:         1093508 kB\n"
      "MemAvailable:    9876543 kB\n"
      "SwapCached:            0 kB\n";
  // The file counts in units of 1024 bytes. This product is about 10.1 billion, more than 32 bits
  // hold, hence the 64-bit literals.
  EXPECT_EQ(KilobyteField(meminfo, "MemAvailable"), 9876543ull * 1024);
  EXPECT_EQ(KilobyteField(meminfo, "MemFree"), 1093508ull * 1024);
  EXPECT_EQ(KilobyteField(meminfo, "Cached"), std::nullopt) << "a name inside another is not it";
  EXPECT_EQ(KilobyteField(meminfo, "Missing"), std::nullopt);
}

// Each limit is reduced by its own usage and the smallest result wins: a limit of 1 GiB with 300
// MiB used gives 724 MiB, although 2 GiB are available. Usage above the limit gives 0 rather than
// wrapping round, and with no figure known the result is the largest 32-bit value.
TEST(Memory, FigureIsTheTightestLimitClampedTo32Bits) {
  struct Case {
    MemoryFacts facts;
    uint32_t expected;
  };
  const uint64_t G = 1ull << 30;
  const Case cases[] = {
      {{2 * G, std::nullopt, std::nullopt, 0, 0}, static_cast<uint32_t>(2 * G)},
      {{64 * G, std::nullopt, std::nullopt, 0, 0}, UINT32_MAX},
      {{2 * G, 1 * G, std::nullopt, 300 << 20, 0}, static_cast<uint32_t>(G - (300 << 20))},
      {{2 * G, std::nullopt, 512 << 20, 0, 100 << 20}, 412u << 20},
      {{2 * G, 100 << 20, std::nullopt, 200 << 20, 0}, 0},  // already past the limit
      {{std::nullopt, std::nullopt, std::nullopt, 0, 0}, UINT32_MAX},
  };
  for (const Case& c : cases) EXPECT_EQ(FreeBytesOf(c.facts), c.expected);
  SystemMemory m;
  EXPECT_GT(m.LargestFreeBlock(), 0u) << "this machine has some memory available";
}

// Thousands of questions in a row (one per known call) reach the system once;
// a question after the figure's lifetime sees what the system says by then.
TEST(Memory, TheSystemIsAskedAgainOnlyOnceTheFigureIsOld) {
  const uint64_t M = 1ull << 20;
  uint64_t available = 500 * M;
  uint64_t now = 1000;
  int asked = 0;
  SystemMemory m(
      [&] {
        ++asked;
        return MemoryFacts{available, std::nullopt, std::nullopt, 0, 0};
      },
      [&] { return now; });
  EXPECT_EQ(m.LargestFreeBlock(), 500 * M);
  available = 400 * M;
  for (int i = 0; i < 5000; ++i) {
    now += 100;
    ASSERT_EQ(m.LargestFreeBlock(), 500 * M) << "asked again after " << i << " questions";
  }
  EXPECT_EQ(asked, 1);
  now = 1000 + SystemMemory::kFigureLifetimeUs;
  EXPECT_EQ(m.LargestFreeBlock(), 400 * M);
  EXPECT_EQ(asked, 2);
}

TEST(Timer, WaitsEndAtTheDeadlineNeverBefore) {
  MonotonicTimer t;
  for (unsigned us : {0u, 50u, 300u, 1500u}) {
    const uint64_t deadline = t.NowUs() + us;
    t.WaitUntilUs(deadline);
    EXPECT_GE(t.NowUs(), deadline);
  }
  const uint64_t past = t.NowUs() - 1000;
  t.WaitUntilUs(past);  // a deadline already gone returns at once
  EXPECT_GE(t.NowUs(), past);
}

// In a thread of its own, so the test process keeps its scheduling.
TEST(Scheduling, RealTimeWhenGrantedAndOrdinaryOtherwise) {
  bool granted = false;
  int policy = -1;
  // The lambda writes granted and policy by reference; they may be read only after join.
  std::thread t([&] {
    granted = RequestRealTimeScheduling();
    sched_param param{};
    pthread_getschedparam(pthread_self(), &policy, &param);
    if (granted) {
      EXPECT_GE(param.sched_priority, 1);
      EXPECT_LE(param.sched_priority, 10);
    }
  });
  t.join();
  // The policy may carry the reset-on-fork flag, which is masked off before the comparison.
  EXPECT_EQ(policy & ~SCHED_RESET_ON_FORK, granted ? SCHED_FIFO : SCHED_OTHER);
}

// Threads do not inherit the main thread's real time (SCHED_RESET_ON_FORK
// covers them too); one that joins gets it, one step under when asked. The
// kernel is asked directly: glibc's pthread_getschedparam would remember the
// answer and hand it to the threads started after it, which the program's
// main thread never does.
TEST(Scheduling, AThreadStartedLaterJoinsTheRealTimeOnlyWhenItAsks) {
  std::thread main_like([] {
    if (!RequestRealTimeScheduling()) {
      EXPECT_FALSE(JoinRealTime(1)) << "nothing to join without a real-time main thread";
      return;
    }
    int plain = -1, joined = -1;
    sched_param joined_param{};
    std::thread([&] { plain = sched_getscheduler(0); }).join();
    std::thread([&] {
      EXPECT_TRUE(JoinRealTime(1));
      joined = sched_getscheduler(0);
      sched_getparam(0, &joined_param);
    }).join();
    sched_param main_param{};
    sched_getparam(0, &main_param);
    EXPECT_EQ(plain & ~SCHED_RESET_ON_FORK, SCHED_OTHER);
    EXPECT_EQ(joined & ~SCHED_RESET_ON_FORK, SCHED_FIFO);
    EXPECT_EQ(joined_param.sched_priority, std::max(1, main_param.sched_priority - 1));
  });
  main_like.join();
}

// Allowing real time leaves the thread ordinary; the timer raises it for the
// keying's timed stretches and puts it back after.
TEST(Scheduling, TheMainThreadIsRealTimeOnlyWhileItTimesTheKeying) {
  std::thread main_like([] {
    if (!AllowRealTimeScheduling()) GTEST_SKIP() << "real time is not permitted here";
    EXPECT_EQ(sched_getscheduler(0) & ~SCHED_RESET_ON_FORK, SCHED_OTHER);
    MonotonicTimer timer;
    timer.SetTimingCritical(true);
    EXPECT_EQ(sched_getscheduler(0) & ~SCHED_RESET_ON_FORK, SCHED_FIFO);
    timer.SetTimingCritical(false);
    EXPECT_EQ(sched_getscheduler(0) & ~SCHED_RESET_ON_FORK, SCHED_OTHER);
  });
  main_like.join();
}

TEST(Clock, UtcMatchesTheSystemClock) {
  SystemClock c;
  const time_t now = time(nullptr);
  tm t{};
  gmtime_r(&now, &t);
  const DateTime d = c.NowUtc();
  // tm counts years from 1900 and months from 0.
  EXPECT_EQ(d.year, t.tm_year + 1900);
  EXPECT_EQ(d.month, t.tm_mon + 1);
  EXPECT_EQ(d.day, t.tm_mday);
  EXPECT_EQ(d.hour, t.tm_hour);
  EXPECT_NE(c.RandomSeed(), c.RandomSeed());
}

}  // namespace
}  // namespace kolvarn::linux_platform
