// The scenario harness's RunOperating stands in for the operator's part of the
// start-up only (title, memory prompt, setup screens); everything else runs
// through the program's own steps. So the operating screen it reaches is the
// real start-up's, cell by cell, for the same setup.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "logfile/log_format.h"
#include "platform/keys.h"
#include "screen/layout.h"
#include "scenario.h"

namespace kolvarn {
namespace {

using testing::Scenario;
using testing::WriteFileBytes;

// Every cell as it shows, one line per row: its text and colours (a blank's
// foreground does not show, so it is left out). The clock's seconds are left
// out too: the two programs idle for different virtual times at the end.
std::vector<std::string> Cells(const testing::FakePlatform& fake) {
  std::vector<std::string> rows;
  for (int y = 1; y <= 25; ++y) {
    std::string text = fake.Row(y);
    if (y == kEntryRow) text.replace(kSecondLeft - 1, kSecondWidth, kSecondWidth, '-');
    std::string row = text + " |";
    for (int x = 1; x <= 80; ++x) {
      const bool blank = static_cast<size_t>(x) > text.size() || text[x - 1] == ' ';
      row += ' ' + (blank ? std::string("-") : std::to_string(fake.FgAt(x, y))) + '/' +
             std::to_string(fake.BgAt(x, y));
    }
    rows.push_back(row);
  }
  return rows;
}

// A second program in a folder of its own, run through the harness.
class StandIn : public Scenario {
 public:
  void TestBody() override {}
  using Scenario::fake;
  using Scenario::program;
  using Scenario::RunOperating;
};

struct Case {
  const char* name;
  const char* molv_ini;  // own call, band/mode/logging/port, sent number
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class StartUpStandIn : public Scenario, public ::testing::WithParamInterface<Case> {};

TEST_P(StartUpStandIn, ReachesTheOperatingScreenOfTheRealStartUp) {
  for (const char* name : {"Texts.lst", "DXCC.lst", "Stns.dta"}) testing::CopyDataFile(name);
  WriteFileBytes("MOLV.ini", GetParam().molv_ini);
  StationSetup earlier;
  earlier.OwnCall = "DL1ABC";
  earlier.OperatorName = "Hans";
  earlier.Email = "hans@example.org";
  WriteFileBytes("DL1ABC.log", FormatLogHeader(earlier));
  Press(' ');              // past the free-memory notice
  Press(key::kCtrlEnter);  // previous setup
  ASSERT_EQ(Run().code, testing::kScriptEndedCode) << fake.ScreenDump();
  const std::vector<std::string> real = Cells(fake);

  StandIn stand_in;  // a folder of its own
  for (const char* name : {"Texts.lst", "DXCC.lst", "Stns.dta"}) testing::CopyDataFile(name);
  stand_in.program.setup = program.setup;  // as the setup screens left it
  ASSERT_EQ(stand_in.RunOperating().code, testing::kScriptEndedCode) << stand_in.fake.ScreenDump();
  const std::vector<std::string> harness = Cells(stand_in.fake);
  for (size_t y = 0; y < real.size(); ++y) EXPECT_EQ(harness[y], real[y]) << "row " << y + 1;
  EXPECT_EQ(stand_in.program.op.SentSerial, program.op.SentSerial);
  EXPECT_EQ(stand_in.program.op.LoopState, program.op.LoopState);
}

INSTANTIATE_TEST_SUITE_P(Setups, StartUpStandIn,
                         ::testing::Values(Case{"CwOperating", "DL1ABC\r\n4117 3\r\n001\r\nT191425\r\n"},
                                           Case{"SsbOperating", "DL1ABC\r\n4217 3\r\n017\r\nT191425\r\n"}),
                         [](const ::testing::TestParamInfo<Case>& c) { return std::string(c.param.name); });

}  // namespace
}  // namespace kolvarn
