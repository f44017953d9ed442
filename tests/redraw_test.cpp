// The operating screen drawn again from the records, in the states an operator
// meets during a run: a redraw changes no record, and two redraws in a row
// leave the same cells and cursor (nothing it draws depends on what the one
// before left in the window or the colours).
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/main_loop.h"
#include "display/operating_screen.h"
#include "logfile/log_format.h"
#include "model/keyer_types.h"
#include "platform/keys.h"
#include "scenario.h"

namespace kolvarn {
namespace {

using testing::Scenario;

// Every record a draw could touch, copied.
struct Records {
  OperatingState op;
  EntryLine entry;
  StationSetup setup;
  KeyerState keyer;
  ClockState clock;
  RateGraphState rate;
  HelpState help;
  ContestState contest;
  CwMessages messages;
  SenderState sender;
  RigState rig;
};

Records Copy(const Program& p) {
  return {p.op, p.entry, p.setup, p.keyer, p.clock, p.rate, p.help, p.contest, p.messages, p.sender, p.rig};
}

void ExpectSameRecords(const Records& a, const Records& b) {
  EXPECT_TRUE(a.op == b.op) << "OperatingState changed";
  EXPECT_TRUE(a.entry == b.entry) << "EntryLine changed";
  EXPECT_TRUE(a.setup == b.setup) << "StationSetup changed";
  EXPECT_TRUE(a.keyer == b.keyer) << "KeyerState changed";
  EXPECT_TRUE(a.clock == b.clock) << "ClockState changed";
  EXPECT_TRUE(a.rate == b.rate) << "RateGraphState changed";
  EXPECT_TRUE(a.help == b.help) << "HelpState changed";
  EXPECT_TRUE(a.contest == b.contest) << "ContestState changed";
  EXPECT_TRUE(a.messages == b.messages) << "CwMessages changed";
  EXPECT_TRUE(a.sender == b.sender) << "SenderState changed";
  EXPECT_TRUE(a.rig == b.rig) << "RigState changed";
}

// The cells where two screens differ, "x,y" each, for the failure message.
std::vector<std::string> Differences(const TextScreen& a, const TextScreen& b) {
  std::vector<std::string> out;
  for (int y = 1; y <= TextScreen::kRows; ++y) {
    for (int x = 1; x <= TextScreen::kCols; ++x) {
      if (!(a.At(x, y) == b.At(x, y))) out.push_back(std::to_string(x) + "," + std::to_string(y));
    }
  }
  return out;
}

// Draws the whole screen twice where the run stands, then gives the run the
// screen the operator had back, so that it goes on as it would have.
void ExpectRedrawChangesNothing(testing::FakePlatform& fake, Program& p) {
  const Records before = Copy(p);
  const TextScreen live = fake.screen();
  RedrawOperatingScreen(p);
  const TextScreen once = fake.screen();
  ExpectSameRecords(Copy(p), before);
  RedrawOperatingScreen(p);
  const std::vector<std::string> moved = Differences(once, fake.screen());
  EXPECT_TRUE(moved.empty()) << moved.size() << " cells differ, the first at " << moved.front() << "\n"
                             << fake.ScreenDump();
  EXPECT_EQ(fake.screen().CursorScreenX(), once.CursorScreenX());
  EXPECT_EQ(fake.screen().CursorScreenY(), once.CursorScreenY());
  ExpectSameRecords(Copy(p), before);
  fake.screen() = live;
}

class RedrawInState;

struct State {
  const char* name;
  void (*setup)(Program&);         // before the run: the setup records
  void (*script)(RedrawInState&);  // the keys, with Look() where to redraw
};

void PrintTo(const State& s, std::ostream* os) { *os << s.name; }

class RedrawInState : public Scenario, public ::testing::WithParamInterface<State> {
 public:
  static std::string Name(const ::testing::TestParamInfo<State>& info) { return info.param.name; }

  void Look() {
    fake.Do([this] {
      ++redraws;
      ExpectRedrawChangesNothing(fake, program);
    });
  }
  void Keys(std::string_view text) { Type(text); }
  void Key(uint8_t k) { Press(k); }
  void Ext(uint8_t scan) { PressExt(scan); }
  void Wait(unsigned ms) { fake.Pause(ms); }
  void LogTwoQsos() {
    Type("OK1ABC 5");
    Press(key::kEnter);
    Type("JA1XYZ 12");
    Press(key::kEnter);
  }

  int redraws = 0;

 protected:
  void SetUp() override {
    for (const char* name : {"Texts.lst", "DXCC.lst", "Stns.dta"}) testing::CopyDataFile(name);
  }
};

TEST_P(RedrawInState, ChangesNoRecordAndDrawsTheSameCells) {
  const State& state = GetParam();
  if (state.setup != nullptr) state.setup(program);
  state.script(*this);
  RunOperating();
  EXPECT_EQ(redraws, 1) << "the script reached the point to look at";
}

const State kStates[] = {
    {"AtTheStart", nullptr, [](RedrawInState& t) { t.Look(); }},
    {"AfterTwoQsos", nullptr,
     [](RedrawInState& t) {
       t.LogTwoQsos();
       t.Look();
     }},
    {"MidQsoOnADupe", nullptr,
     [](RedrawInState& t) {
       t.LogTwoQsos();
       t.Keys("OK1ABC");
       t.Look();
     }},
    {"MidQsoWithTheExchange", nullptr,
     [](RedrawInState& t) {
       t.Keys("UA9XYZ 17");
       t.Look();
     }},
    {"WhileSending", nullptr,
     [](RedrawInState& t) {
       t.Keys("DL2XX");
       t.Ext(key::kF1);
       t.Wait(300);
       t.Look();
     }},
    {"WithHelpShown", nullptr,
     [](RedrawInState& t) {
       t.LogTwoQsos();
       t.Ext(key::kAltH);
       t.Ext(key::kPgDn);
       t.Look();
     }},
    {"WithTheOblastWindow", nullptr,
     [](RedrawInState& t) {
       t.Keys("UA1");
       t.Ext(key::kAltO);
       t.Look();
     }},
    {"AfterABandAndAModeKey", nullptr,
     [](RedrawInState& t) {
       t.LogTwoQsos();
       t.Ext(key::kAltB);
       t.Ext(key::kAltM);
       t.Keys("OK1ABC");
       t.Look();
     }},
    {"InSsb", [](Program& p) { p.setup.Mode = kSsb; },
     [](RedrawInState& t) {
       t.LogTwoQsos();
       t.Keys("UA9");
       t.Look();
     }},
    {"InWritelog", [](Program& p) { p.setup.LoggingMode = kWritelog; },
     [](RedrawInState& t) {
       t.Keys("1234");
       t.Key(key::kEnter);
       t.Keys("OK1ABC 5");
       t.Key(key::kEnter);
       t.Keys("1240");
       t.Key(key::kEnter);
       t.Keys("JA1");
       t.Look();
     }},
};

INSTANTIATE_TEST_SUITE_P(States, RedrawInState, ::testing::ValuesIn(kStates), RedrawInState::Name);

// 14 MHz, SSB, OPERATING, port NONE, category 3; sent number 017.
constexpr const char* kMolvIni = "DL1ABC\r\n4217 3\r\n017\r\nT191425\r\n";

// After a restart the screen comes from the replayed log: its QSOs, the score
// and the next serial. Redraws there and between the next QSOs change nothing,
// and each QSO goes out with the number after the one before (a redraw once
// lowered it, and the next QSO repeated the last number).
TEST(RedrawAfterReplay, ChangesNothingAndTheSerialGoesOn) {
  testing::TempDir dir;
  for (const char* name : {"Texts.lst", "DXCC.lst", "Stns.dta"}) testing::CopyDataFile(name);
  testing::WriteFileBytes("MOLV.ini", kMolvIni);
  StationSetup earlier;
  earlier.OwnCall = "DL1ABC";
  earlier.OperatorName = "Hans";
  earlier.Email = "hans@example.org";
  testing::WriteFileBytes("DL1ABC.log", FormatLogHeader(earlier));
  const auto start_up = [](testing::FakePlatform& f) {
    f.SetIdleLimitMs(2000);    // long enough for the farewell
    f.Press(' ');              // past the free-memory notice
    f.Press(key::kCtrlEnter);  // previous setup
    f.Pause(1000);             // keys typed during the replay are dropped
  };
  {
    testing::FakePlatform first;
    Program p(first.platform());
    start_up(first);
    first.Type("OK1ABC 5");
    first.Press(key::kEnter);
    first.Type("JA1XYZ 12");
    first.Press(key::kEnter);
    first.PressExt(key::kAltQ);
    first.Press('y');
    ASSERT_EQ(RunProgram(p).code, 0) << first.ScreenDump();
  }
  testing::FakePlatform again;
  Program p(again.platform());
  int redraws = 0;
  const auto look = [&] {
    ++redraws;
    ExpectRedrawChangesNothing(again, p);
  };
  start_up(again);
  again.Do(look);
  again.Pause(100);
  again.Type("UA9XYZ 17");
  again.Press(key::kEnter);
  again.Do(look);
  again.Type("R1ANA 12");
  again.Press(key::kEnter);
  again.PressExt(key::kAltQ);
  again.Press('y');
  ASSERT_EQ(RunProgram(p).code, 0) << again.ScreenDump();
  EXPECT_EQ(redraws, 2);
  const auto& list = p.contest.QsoSummaryList;
  ASSERT_EQ(list.size(), 4u);
  for (size_t i = 0; i < list.size(); ++i) {
    EXPECT_EQ(list[i].Sent, "0" + std::to_string(17 + i) + " ") << list[i].Call;
  }
}

}  // namespace
}  // namespace kolvarn
