#include "display/live_dashboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keys.h"
#include "scenario.h"

namespace kolvarn {
namespace {

using testing::Scenario;

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class LiveDashboard : public Scenario {
 protected:
  // Two QSOs, the last deleted with Alt+Y, then a minute and more of waiting.
  void OperateAndWait() {
    Type("UA3AAA");
    Press(' ');
    Type("MA");
    PressExt(key::kF12);
    Type("OK1AA");
    Press(' ');
    Type("001");
    PressExt(key::kF12);
    PressExt(key::kAltY);
    fake.Pause(61'000);
    fake.Do([] {});
    fake.SetIdleLimitMs(1000);
    (void)RunOperating();
  }
  // Which of the two calls the published views hold, in turn; a view like
  // the one before it (the minute's tick) is not listed again.
  std::vector<std::string> CallsPerView() {
    std::vector<std::string> seen;
    for (const auto& view : fake.DashboardViews()) {
      const std::string json = view->DataJson();
      std::string calls;
      if (Count(json, "UA3AAA") > 0) calls += "UA3AAA ";
      if (Count(json, "OK1AA") > 0) calls += "OK1AA ";
      if (seen.empty() || seen.back() != calls) seen.push_back(calls);
    }
    return seen;
  }
};

// Each view is of the log as it stood: at the start, after each QSO, after the
// deletion's rewrite and on the minute's tick; a later change of the log never
// reaches a view already handed over.
TEST_F(LiveDashboard, AViewFollowsEveryChangeOfTheLogAndTheMinute) {
  fake.ServeDashboard();
  OperateAndWait();
  const std::vector<std::string> expected = {"", "UA3AAA ", "UA3AAA OK1AA ", "UA3AAA "};
  EXPECT_EQ(CallsPerView(), expected);
  ASSERT_FALSE(fake.DashboardViews().empty());
  EXPECT_EQ(Count(fake.DashboardViews().back()->DataJson(), "T12:01:"), 1u) << "the tick's view is of its moment";
}

TEST_F(LiveDashboard, NothingIsBuiltWithoutADashboard) {
  OperateAndWait();
  EXPECT_TRUE(fake.DashboardViews().empty());
  EXPECT_EQ(program.dashboard.qsos, nullptr) << "no copy of the log is made";
  EXPECT_EQ(program.dashboard.ref, nullptr);
}

}  // namespace
}  // namespace kolvarn
