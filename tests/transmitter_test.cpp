// The message as the transmitter seam hands it to a back end: the parts of an
// expanded text, and what it says about the contact.
#include <gtest/gtest.h>

#include <vector>

#include "fake_platform.h"
#include "keyer/cw_keyer.h"
#include "keyer/transmitter.h"

namespace kolvarn::testing {
namespace {

using Kind = MessagePart::Kind;

TEST(ExpandMessageTest, PartsOfAStoredText) {
  struct Case {
    std::string_view text;
    std::string_view call, rcvd;
    std::vector<MessagePart> parts;
  };
  const Case cases[] = {
      {"TU $", "", "", {{Kind::kText, "TU "}, {Kind::kOwnCall, "N1A"}}},
      // The number as logged: cutting digits is the CW keyer's business.
      {"5NN #", "K1X", "", {{Kind::kText, "5NN "}, {Kind::kSentNumber, "019"}}},
      {"#", "", "12", {{Kind::kSentNumber, "019"}}},
      // Both fields empty: the QSO just logged is the one the message is about.
      {"#", "", "", {{Kind::kSentNumber, "018"}}},
      {"@ +5NN-#", "SP1X", "",
       {{Kind::kLiveCall, ""}, {Kind::kText, " "}, {Kind::kFaster, ""}, {Kind::kText, "5NN"},
        {Kind::kSlower, ""}, {Kind::kSentNumber, "019"}}},
      {"agn?", "", "", {{Kind::kText, "agn?"}}},
  };
  for (const Case& c : cases) {
    FakePlatform fake;
    Program p(fake.platform());
    p.setup.OwnCall = "N1A";
    p.setup.SentNumber = "019";
    p.op.LastSent = "018";
    p.entry.Call = c.call;
    p.entry.Rcvd = c.rcvd;
    EXPECT_EQ(ExpandMessage(p, c.text).parts, c.parts) << c.text;
  }
}

TEST(ExpandMessageTest, TestCallsCqAndDeAnswersOne) {
  struct Case {
    std::string_view text;
    ModeCue cue;
  };
  const Case cases[] = {
      {"CQ TEST $", ModeCue::kCq},
      {"DE $", ModeCue::kSearchAndPounce},
      {"TEST DE $", ModeCue::kCq},  // both: a CQ
      {"5NN #", ModeCue::kNone},
      {"de $", ModeCue::kNone},
  };
  FakePlatform fake;
  Program p(fake.platform());
  for (const Case& c : cases) EXPECT_EQ(ExpandMessage(p, c.text).cue, c.cue) << c.text;
}

TEST(ExpandMessageTest, TheExpansionStopsWhereTheTextIsFull) {
  FakePlatform fake;
  Program p(fake.platform());
  p.setup.OwnCall = std::string(12, 'A');
  // 20 own calls of 13 characters each with their marks would be 260.
  const ExpandedMessage m = ExpandMessage(p, std::string(20, '$'));
  const std::string keyed = CwText(p, m);
  EXPECT_EQ(keyed.size(), kSentTextMax);
  EXPECT_EQ(keyed.substr(keyed.size() - 8), "$AAAAAAA");
}

}  // namespace
}  // namespace kolvarn::testing
