// The ENTER rules by entry-line state: which message goes out, how EnterCount
// moves, where the cursor goes and when the QSO is logged, in both styles and modes.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "contest_fixture.h"
#include "core/dispatch.h"
#include "core/entry_line.h"
#include "fake_platform.h"
#include "keyer/morse.h"
#include "keyer/cw_keyer.h"
#include "keyer/sender.h"
#include "core/sending_loops.h"
#include "keying_trace.h"
#include "scenario.h"

namespace kolvarn::testing {
namespace {

constexpr uint64_t kDot14 = 37'000;

struct EnterCase {
  std::string_view name;
  uint8_t style;
  uint8_t mode;
  bool cq;
  std::string_view call, rcvd;
  uint8_t count_before;
  bool dupe;
  // Afterwards:
  std::string_view sent;
  uint8_t count_after;
  uint8_t active_field;
  bool logs;
};
// gtest shows a case by its name instead of its bytes.
void PrintTo(const EnterCase& c, std::ostream* os) { *os << c.name; }

// Short distinct messages: 1 "CQ", 2 "R #", 4 "$", 8 "B4", 11 "TU $", 15 "@ R #".
constexpr EnterCase kCases[] = {
    // ZOTA, search and pounce: the own call until the number is in, then the number.
    {"SearchEmpty", kZota, kCw, false, "", "", 3, false, "DL1ABC", 0, 1, false},
    {"SearchCallOnly", kZota, kCw, false, "K1X", "", 0, false, "DL1ABC", 1, 2, false},
    {"SearchShortCallStays", kZota, kCw, false, "K1", "", 0, false, "DL1ABC", 1, 1, false},
    {"SearchNumberOnly", kZota, kCw, false, "", "5", 0, false, "DL1ABC", 1, 1, false},
    {"SearchBothFirst", kZota, kCw, false, "K1X", "5", 0, false, "DL1ABC", 1, 2, false},
    {"SearchBothSecond", kZota, kCw, false, "K1X", "5", 1, false, "R TT1", 2, 2, true},
    {"SearchBadCall", kZota, kCw, false, "KXX", "5", 1, false, "", 1, 2, false},
    // ZOTA, CQ: CQ on an empty line, then call and number, then TU and log.
    {"CqEmpty", kZota, kCw, true, "", "", 2, false, "CQ", 0, 1, false},
    {"CqCallOnly", kZota, kCw, true, "K1X", "", 0, false, "K1X R TT1", 1, 2, false},
    {"CqDupeNotCounted", kZota, kCw, true, "K1X", "", 0, true, "B4", 0, 2, false},
    {"CqNumberOnly", kZota, kCw, true, "", "5", 0, false, "R TT1", 1, 1, false},
    {"CqBothFirst", kZota, kCw, true, "K1X", "5", 0, false, "K1X R TT1", 1, 2, false},
    {"CqBothSecond", kZota, kCw, true, "K1X", "5", 1, false, "TU DL1ABC", 2, 2, true},
    {"CqBadCall", kZota, kCw, true, "123", "5", 1, false, "", 1, 2, false},
    // BRIK: nothing is sent; Enter moves between the fields and logs at once.
    {"BrikEmpty", kBrik, kCw, false, "", "", 3, false, "", 3, 1, false},
    {"BrikCallOnly", kBrik, kCw, false, "K1X", "", 0, false, "", 0, 2, false},
    {"BrikSearchBoth", kBrik, kCw, false, "K1X", "5", 0, false, "", 2, 2, true},
    {"BrikCqBoth", kBrik, kCw, true, "K1X", "5", 0, false, "", 2, 2, true},
    // SSB in the ZOTA style: the counts move as in CW, nothing goes out, both filled logs.
    {"SsbCqCallOnly", kZota, kSsb, true, "K1X", "", 0, false, "", 1, 2, false},
    {"SsbSearchBoth", kZota, kSsb, false, "K1X", "5", 0, false, "", 2, 2, true},
    {"SsbCqBoth", kZota, kSsb, true, "K1X", "5", 0, false, "", 2, 2, true},
};

class EnterRules : public ::testing::TestWithParam<EnterCase> {
 protected:
  TempDir dir;  // the reference files are written here
};

TEST_P(EnterRules, SendCountMoveAndLog) {
  const EnterCase& c = GetParam();
  FakePlatform fake;
  Program p(fake.platform());
  PrepareContest(p, "DL1ABC");
  BuildMorseTable(p.morse);
  p.messages.Slot[1] = "CQ";
  p.messages.Slot[2] = "R #";
  p.messages.Slot[4] = "$";
  p.messages.Slot[8] = "B4";
  p.messages.Slot[11] = "TU $";
  p.messages.Slot[15] = "@ R #";
  p.setup.SentNumber = "001";
  p.setup.CwPort = 1;
  SetUpKeyerPort(p);
  p.keyer.EnterStyle = c.style;
  p.keyer.CqMode = c.cq;
  p.setup.Mode = c.mode;
  p.op.LoopState = kEditing;
  EntryLine& e = p.entry;
  e.Call = c.call;
  e.Rcvd = c.rcvd;
  e.ActiveField = c.rcvd.empty() ? 1 : 2;
  e.Cursor = 1;
  e.EnterCount = c.count_before;
  e.IsDupe = c.dupe;
  e.RcvdAutoFill = true;

  HandleEnterKey(p);

  EXPECT_EQ(DecodeMorse(fake, kDot14), c.sent);
  EXPECT_EQ(e.EnterCount, c.count_after);
  EXPECT_EQ(e.ActiveField, c.active_field);
  EXPECT_EQ(p.op.LoopState == kLog, c.logs);
  EXPECT_EQ(p.keyer.CqMode, c.cq) << "ENTER itself never switches CQ / search";
  // After the empty prediction of a foreign call, or back in the empty call field.
  if ((c.active_field == 2 && c.rcvd.empty()) || (c.call.empty() && !c.rcvd.empty())) {
    EXPECT_EQ(e.Cursor, 1);
  }
}

INSTANTIATE_TEST_SUITE_P(AllCodes, EnterRules, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<EnterCase>& param_info) {
                           return std::string(param_info.param.name);
                         });

// A home-country call moves on with the predicted oblast in the received field.
TEST(EnterRulesPrediction, CallOnlyFillsThePredictedOblast) {
  TempDir dir;
  FakePlatform fake;
  Program p(fake.platform());
  PrepareContest(p, "DL1ABC");
  p.keyer.EnterStyle = kBrik;
  p.op.LoopState = kEditing;
  p.entry.Call = "R1ANA";
  p.entry.RcvdAutoFill = true;
  HandleEnterKey(p);
  ASSERT_FALSE(p.contest.Analysis.PredictedOblast.empty());
  EXPECT_EQ(p.entry.Rcvd, p.contest.Analysis.PredictedOblast);
  EXPECT_EQ(p.entry.ActiveField, 2);
  EXPECT_EQ(p.entry.Cursor, p.entry.Rcvd.size() + 1);
  EXPECT_EQ(fake.TextAt(38, 21, static_cast<int>(p.entry.Rcvd.size())), p.entry.Rcvd);
  EXPECT_FALSE(p.entry.RcvdAutoFill) << "a filled received field is the operator's from now on";
  EXPECT_NE(p.op.LoopState, kLog);
}

}  // namespace
}  // namespace kolvarn::testing
