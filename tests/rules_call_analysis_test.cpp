// Call sign analysis: keys, home-country rules, the prefix lookup, the own call.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "contest_fixture.h"
#include "actions/typed_call.h"
#include "fake_platform.h"
#include "rules/call_analysis.h"
#include "display/call_checks.h"
#include "rules/reference_files.h"
#include "setup/reference_loading.h"
#include "scenario.h"

namespace kolvarn {
namespace {

using testing::FakePlatform;
using testing::TempDir;
using testing::WriteFileBytes;

// A small DXCC.lst: entities 7.. in this order. HB0 must stand before HB.
constexpr const char* kSmallList =
    "1 DL,DA,DB, Germany\r\n"  // 7
    "1 HB0,\r\n"               // 8
    "1 HB,HE,\r\n"             // 9
    "1 F,\r\n"                 // 10
    "3 EA8,\r\n"               // 11
    "1 EA,\r\n"                // 12
    "1 UR,UT,U5, Ukraine\r\n"  // 13
    "2 JA,\r\n"                // 14
    "4 K,W,N,\r\n";            // 15

// The list handed to the base class becomes entities 7 to 15, since six built-in entities take 1
// to 6. A test reads the loaded tables through ref and the screen through fake. A new line belongs
// at the end of the list, because the expected entity numbers below count the lines.
struct Tables : testing::LoadedTables {
  Tables() : LoadedTables(kSmallList) {}
};

struct KeyCase {
  const char* call;
  const char* key;
};

// The key is normally the first four characters. A part of two or three characters after a slash
// replaces it, except QRP. In "DL1ABC/EA8/P" the single P is passed over and EA8 decides.
// "F/DL1ABC" has six characters after its slash, so the plain cut gives "F/DL", while "K1" stays
// as short as it is.
TEST(DxccKey, PortableDesignatorsDecideOnlyWhenTwoOrThreeCharacters) {
  const std::vector<KeyCase> cases = {
      {"DL1ABC", "DL1A"},      {"DL1ABC/P", "DL1A"},    {"DL1ABC/QRP", "DL1A"},
      {"DL1ABC/9", "DL1A"},    {"DL1ABC/HB0", "HB0"},   {"DL1ABC/EA", "EA"},
      {"DL1ABC/ABCD", "DL1A"}, {"DL1ABC/EA8/P", "EA8"}, {"F/DL1ABC", "F/DL"},
      {"HB0/DL1ABC", "HB0/"},  {"DL1A/HB0", "HB0"},     {"DL1ABC/", "DL1A"},
      {"K1", "K1"},
  };
  for (const KeyCase& c : cases) EXPECT_EQ(ExtractDxccKey(c.call), c.key) << c.call;
  // The second argument replaces the normal length of four, so all 12 characters come back. A
  // short designator still wins over the longer cut.
  EXPECT_EQ(ExtractDxccKey("UA1ABCDEFGHI", 12), "UA1ABCDEFGHI");
  EXPECT_EQ(ExtractDxccKey("DL1ABC/EA8", 12), "EA8");
}

TEST(HomeKey, RAndUWithTheHomeDigitsAndLetters) {
  for (const char* key : {"RA1A", "R9/U", "UA1A", "UI9A", "U0AA", "U4AA", "U6AA", "U8AA", "U9AA"}) {
    EXPECT_TRUE(IsHomeKey(key)) << key;
  }
  for (const char* key : {"U5AA", "U7AA", "UT1A", "UR5A", "UJ1A", "DL1A", "U", ""}) {
    EXPECT_FALSE(IsHomeKey(key)) << key;
  }
  // The rule for the station's own call is narrower: U6 is home when worked but not when owned.
  // The "U6AB" rows of the two case tables below rest on this difference.
  EXPECT_FALSE(IsHomeOwnKey("U6AB"));
  EXPECT_TRUE(IsHomeOwnKey("U9AB"));
}

// An expected "" with an empty prior cannot tell a prediction that was emptied from one left
// alone. Rows where that matters therefore start from "ZZ" or "SP".
struct AnalysisCase {
  const char* call;
  uint16_t entity;
  bool home;
  const char* predicted;
  const char* prior = "";  // PredictedOblast before the analysis
};

// For a home call the last digit gives the area and the letter after it picks the oblast: UA1AAA
// reads area 1, letter A, hence SP. In "UA1AAA/9" the 9 moves the call to entity 4, but no letter
// follows it. The R1 specials take characters 3 and 4 themselves, so R1ANA gives AN.
TEST(AnalyseCall, EntityHomeFlagAndPredictedOblast) {
  Tables t;
  const std::vector<AnalysisCase> cases = {
      {"UA1AAA", 6, true, "SP"},
      {"UA1EAA", 6, true, "", "ZZ"},  // a blank cell empties an old prediction
      {"UA2FAA", 5, true, "KA"},
      {"UA0ZAA", 4, true, "KT"},
      {"RA3AA", 6, true, "MA"},
      {"UA9ABC", 4, true, "CB"},
      {"UA1AAA/9", 4, true, ""},          // last digit counts; nothing follows it
      {"UA1AAA/9", 4, true, "ZZ", "ZZ"},  // and then the prediction stays as it was
      {"R9/UA1ABC", 4, true, ""},         // range is position 2 only; '/' follows the 9
      {"UA/DL1ABC", 6, true, ""},         // no digit in the range
      {"R1ANA", 1, true, "AN"},
      {"R1FJL", 2, true, "FJ"},
      {"R1MVA", 3, true, "MV"},
      {"R1BAA", 6, true, "BA"},  // made of characters 3 and 4, even outside the list
      {"R1", 6, true, ""},
      {"U6AB", 6, true, "KR"},
      {"RAEM", 6, true, "MA"},  // no digit: from the exception list
      {"R7AA", 4, true, "KR"},  // area 7 has no oblasts: from the exception list
      {"R7AB", 4, true, "", "ZZ"},
      {"DL1ABC/UA9", 4, true, ""},
      {"U5AA", 13, false, ""},
      {"UT1AA", 13, false, ""},
      {"DL1ABC", 7, false, ""},
      {"DL1ABC/P", 7, false, ""},
      {"DL1ABC/QRP", 7, false, ""},
      {"DL1ABC/HB0", 8, false, ""},
      {"DL1ABC/EA8", 11, false, ""},
      {"DL1ABC/EA", 12, false, ""},
      {"HB9XYZ", 9, false, ""},
      {"HB0XYZ", 8, false, ""},
      {"F/DL1ABC", 10, false, ""},
      {"EA8AA", 11, false, "SP", "SP"},  // foreign calls leave the prediction alone
      {"ZZ9ZZ", 0, false, ""},
  };
  for (const AnalysisCase& c : cases) {
    // A new state for each row keeps one call's entity or prediction from passing for the next
    // one's result. The tables are only read, so the rows share them.
    ContestState contest;
    contest.Analysis.PredictedOblast = c.prior;
    AnalyseCall(contest, t.ref, c.call);
    EXPECT_EQ(contest.Analysis.EntityIndex, c.entity) << c.call;
    EXPECT_EQ(contest.Analysis.IsHome, c.home) << c.call;
    EXPECT_EQ(contest.Analysis.PredictedOblast, c.predicted) << c.call;
  }
}

// One state is used throughout, because the point is what survives from call to call. The single
// letter D leaves entity 6 and the home flag standing. QQ1ABC is analysed after entity 7 was set,
// so its 0 is a real reset and not the starting value.
TEST(AnalyseCall, ShortCallChangesNothingAndUnknownPrefixResetsTheEntity) {
  Tables t;
  ContestState contest;
  AnalyseCall(contest, t.ref, "UA1AAA");
  AnalyseCall(contest, t.ref, "D");
  EXPECT_EQ(contest.Analysis.EntityIndex, 6);
  EXPECT_TRUE(contest.Analysis.IsHome);
  AnalyseCall(contest, t.ref, "DL1ABC");
  EXPECT_EQ(contest.Analysis.EntityIndex, 7);
  EXPECT_FALSE(contest.Analysis.IsHome);
  AnalyseCall(contest, t.ref, "QQ1ABC");
  EXPECT_EQ(contest.Analysis.EntityIndex, 0);
}

// The six built-in entities remain without the file, so a home call still gets its number while
// DL1ABC falls to 0. The key has to be scripted, as the loader waits for one at its notice.
TEST(AnalyseCall, WithoutDxccListOnlyHomeCallsAreKnown) {
  TempDir dir;
  FakePlatform fake;
  fake.Pause(1);  // typed once the notice is up
  fake.Press('x');  // answers the missing-file notice
  ReferenceTables ref;
  LoadDxccList(fake.platform(), ref);
  BuildPrefixOblastMap(ref);
  ContestState contest;
  AnalyseCall(contest, ref, "DL1ABC");
  EXPECT_EQ(contest.Analysis.EntityIndex, 0);
  AnalyseCall(contest, ref, "UA3ABC");
  EXPECT_EQ(contest.Analysis.EntityIndex, 6);
}

TEST(NeededMults, ListsTheBandsStillNeeded) {
  Tables t;
  ContestState contest;
  // The flags are indexed by entity and then by band, 1 to 6 for 1.8 to 28. Setting bands 1 and 2
  // of entity 7 removes 1.8 and 3.5 from the text and leaves the other four.
  contest.DxccMultFlags[7][1] = true;
  contest.DxccMultFlags[7][2] = true;
  AnalyseAndShowNeededMults(t.fake.screen(), contest, t.ref, "DL1ABC", true);
  EXPECT_EQ(t.fake.TextAt(55, 19, 26), "Needed MULT on:           ");
  EXPECT_EQ(t.fake.TextAt(55, 20, 26), "7  14  21  28             ");
  EXPECT_EQ(t.fake.BgAt(55, 20), 1);
  EXPECT_EQ(t.fake.FgAt(55, 20), 10);
  // The list is drawn in 10 on 1, but the current colours after the call must be 7 and 1, or later
  // output would take on the list's colours.
  EXPECT_EQ(t.fake.screen().Background(), 7);
  EXPECT_EQ(t.fake.screen().Foreground(), 1);
}

TEST(NeededMults, NothingDrawnWhenEveryBandIsCreditedOrTheEntityUnknown) {
  Tables t;
  ContestState contest;
  for (int b = 1; b <= 6; ++b) contest.DxccMultFlags[7][b] = true;
  AnalyseAndShowNeededMults(t.fake.screen(), contest, t.ref, "DL1ABC", true);
  AnalyseAndShowNeededMults(t.fake.screen(), contest, t.ref, "QQ1ABC", true);
  // The analysis alone draws nothing, even for an entity that needs all six bands. The same call
  // through the drawing function then fills the row, which shows that the blank row before it was
  // no accident.
  AnalyseCall(contest, t.ref, "EA1ABC");
  EXPECT_EQ(t.fake.TextAt(55, 19, 26), std::string(26, ' '));
  AnalyseAndShowNeededMults(t.fake.screen(), contest, t.ref, "EA1ABC", true);
  EXPECT_EQ(t.fake.TextAt(55, 20, 26), "1.8  3.5  7  14  21  28   ");
}

struct OwnCase {
  const char* call;
  const char* sent_before;
  uint16_t entity;
  char continent;
  bool fixed;
  const char* sent_after;
};

// An empty exchange is filled with the oblast for a home call and with "001" for the others. One
// already present stays, except for entity 1, where "007" gives way to "AN". The area comes from
// the first digit here: UA1A9B is area 1, where a worked call would count the 9.
TEST(AnalyseOwnCall, OwnStationFactsAndSentExchange) {
  Tables t;
  const std::vector<OwnCase> cases = {
      {"UA1AAA", "", 6, '1', true, "SP"},
      {"UA1AAA", "MA", 6, '1', true, "MA"},  // a sent exchange already set stays
      {"UA1EAA", "", 6, '1', true, "  "},    // blank cell: two blanks
      {"UA1AAA/P", "", 6, '1', true, ""},    // a slash: no oblast from the call
      {"UA9ABC", "", 4, '2', true, "CB"},
      {"UA1A9B", "", 6, '1', true, "SP"},  // the first digit, unlike a worked call
      {"UA2FAA", "", 6, '1', true, "KA"},  // entity 5 is kept as 6
      {"R1ANA", "", 1, '7', true, "AN"},
      {"R1ANA", "007", 1, '7', true, "AN"},
      {"R1FJL", "", 2, '1', true, "FJ"},
      {"DL1ABC", "", 7, '1', false, "001"},
      {"DL1ABC", "123", 7, '1', false, "123"},
      {"JA1ABC", "", 14, '2', false, "001"},
      {"DL1ABC/EA8", "", 11, '3', false, "001"},
      {"U6AB", "", 0, '1', false, "001"},  // U6 is no home own call
      {"QQ1ABC", "", 0, '1', false, "001"},
  };
  for (const OwnCase& c : cases) {
    ContestState contest;
    // The exchange is passed in and rewritten in place, so each row works on its own copy.
    std::string sent = c.sent_before;
    AnalyseOwnCall(contest, t.ref, c.call, sent);
    EXPECT_EQ(contest.OwnEntity, c.entity) << c.call;
    EXPECT_EQ(contest.OwnContinent, c.continent) << c.call;
    EXPECT_EQ(contest.FixedExchange, c.fixed) << c.call;
    EXPECT_EQ(sent, c.sent_after) << c.call;
    EXPECT_EQ(contest.Analysis.EntityIndex, 0) << c.call;  // the call analysis is untouched
  }
}

TEST(AnalyseOwnCall, ASecondRunStartsFromUnknownFacts) {
  Tables t;
  ContestState contest;
  std::string sent;
  AnalyseOwnCall(contest, t.ref, "JA1ABC", sent);
  // A filled exchange would be kept, so it is emptied to let the next call be treated as a first
  // run. The state is deliberately not renewed: continent '2' from JA1ABC must fall back to '1'
  // for the unknown call.
  sent.clear();
  AnalyseOwnCall(contest, t.ref, "QQ1ABC", sent);
  EXPECT_EQ(contest.OwnEntity, 0);
  EXPECT_EQ(contest.OwnContinent, '1');
  sent.clear();
  AnalyseOwnCall(contest, t.ref, "UA1AAA", sent);
  // The exchange is set to the foreign form while FixedExchange is still true from UA1AAA. The
  // flag must follow the new call and not remain from the old one.
  sent = "001";
  AnalyseOwnCall(contest, t.ref, "DL1ABC", sent);
  EXPECT_FALSE(contest.FixedExchange);
  EXPECT_EQ(contest.OwnEntity, 7);
}

}  // namespace
}  // namespace kolvarn
