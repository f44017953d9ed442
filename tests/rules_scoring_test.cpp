// Dupe check, points, multipliers and the reset before a rescoring.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "contest_fixture.h"
#include "actions/typed_call.h"
#include "core/logging.h"
#include "fake_platform.h"
#include "rules/bands.h"
#include "rules/call_analysis.h"
#include "display/call_checks.h"
#include "rules/reference_files.h"
#include "rules/scoring.h"
#include "scenario.h"
#include "screen/screen_kit.h"

namespace kolvarn {
namespace {

using testing::FakePlatform;
using testing::WriteFileBytes;

// Entities 7.. : DL (EU), JA (AS), K (NA).
struct Tables : testing::LoadedTables {
  // Each row is a continent digit followed by the prefixes of one entity. The rows take entity
  // numbers 7, 8 and 9 in turn and the constants below rely on that, so adding or moving a row can
  // shift them.
  Tables() : LoadedTables("1 DL,DA,\r\n2 JA,\r\n4 K,W,\r\n") {}
};
constexpr uint16_t kGermany = 7, kJapan = 8, kUsa = 9;

std::string Padded(std::string call) {
  call.resize(12, ' ');
  return call;
}

// K10000, K10001, ...: distinct calls to fill the worked table with.
std::string NumberedCall(int i) { return std::string("K").append(std::to_string(10000 + i)); }

// Builds the record of a station known beforehand but not worked: ten characters of call,
// blank-filled or cut, the mark in the eleventh, and blanks in the other band and mode columns.
WorkedRecord Known(const std::string& call) {
  WorkedRecord r;
  r.fill(' ');
  std::memcpy(r.data(), call.data(), std::min<size_t>(call.size(), 10));
  r[10] = kKnownStationMark;
  return r;
}

// Strictly ascending by the ten call characters alone, so two records for one call fail here as
// well as a wrong order.
bool Sorted(const std::vector<WorkedRecord>& table) {
  for (size_t i = 1; i < table.size(); ++i) {
    if (std::memcmp(table[i - 1].data(), table[i].data(), 10) >= 0) return false;
  }
  return true;
}

// --- the dupe check ---

TEST(CheckAndMarkWorked, SameBandAndModeOnlyIsADupe) {
  ContestState contest;
  // Columns count from 1 within the record, two per band with CW before SSB, behind the
  // ten-character call. Band 4 CW is 10 + 3 * 2 + 1 = 17, band 4 SSB is 18 and band 5 CW is 19,
  // which gives the run of three marks in the expected string.
  const int cw14 = WorkedColumnOf(4, 1), ssb14 = WorkedColumnOf(4, 2), cw21 = WorkedColumnOf(5, 1);
  EXPECT_FALSE(CheckAndMarkWorked(contest, Padded("DL1ABC"), cw14));
  EXPECT_FALSE(CheckAndMarkWorked(contest, Padded("DL1ABC"), ssb14));
  EXPECT_FALSE(CheckAndMarkWorked(contest, Padded("DL1ABC"), cw21));
  EXPECT_TRUE(CheckAndMarkWorked(contest, Padded("DL1ABC"), cw14));
  EXPECT_TRUE(CheckAndMarkWorked(contest, Padded("DL1ABC"), ssb14));
  ASSERT_EQ(contest.WorkedTable.size(), 1u);
  EXPECT_EQ(std::string(contest.WorkedTable[0].data(), 22), "DL1ABC          111   ");
  EXPECT_FALSE(CheckAndMarkWorked(contest, Padded("DL1AB"), cw14));  // a shorter call is another station
}

// Only ten characters of a call are compared. All three calls begin with UA1ABCDEFG, so the second
// and third find the record the first one made.
TEST(CheckAndMarkWorked, CallsAlikeInTenCharactersAreOneStation) {
  ContestState contest;
  EXPECT_FALSE(CheckAndMarkWorked(contest, "UA1ABCDEFGHI", 17));
  EXPECT_TRUE(CheckAndMarkWorked(contest, "UA1ABCDEFGXY", 17));
  EXPECT_TRUE(CheckAndMarkWorked(contest, Padded("UA1ABCDEFG"), 17));
  EXPECT_EQ(contest.WorkedTable.size(), 1u);
}

TEST(CheckAndMarkWorked, KnownStationLosesItsMarkOnlyOnTopBandCw) {
  ContestState contest;
  contest.WorkedTable = {Known("DL1ABC"), Known("K1ABC")};
  // SSB on band 1 writes the twelfth character, so the mark in the eleventh stays although the
  // station is now worked.
  EXPECT_FALSE(CheckAndMarkWorked(contest, Padded("K1ABC"), WorkedColumnOf(1, 2)));
  EXPECT_EQ(contest.WorkedTable[1][10], kKnownStationMark);
  // CW on band 1 shares its character with the known mark. The mark does not count as worked, so
  // the first contact is no dupe; it puts a '1' there, and the second contact is one.
  EXPECT_FALSE(CheckAndMarkWorked(contest, Padded("DL1ABC"), WorkedColumnOf(1, 1)));
  EXPECT_EQ(contest.WorkedTable[0][10], '1');
  EXPECT_TRUE(CheckAndMarkWorked(contest, Padded("DL1ABC"), WorkedColumnOf(1, 1)));
  EXPECT_EQ(contest.WorkedTable.size(), 2u);
}

TEST(CheckAndMarkWorked, InsertionKeepsTheTableSorted) {
  ContestState contest;
  std::mt19937 random(7);
  std::vector<std::string> calls;
  // A small alphabet makes repeats likely. The blank and the slash sort below digits and letters,
  // which tries the order where one call is the beginning of another.
  const std::string letters = "AKZ/ 19";
  for (int i = 0; i < 400; ++i) {
    std::string call = "R";
    const int n = 1 + static_cast<int>(random() % 9);
    for (int k = 0; k < n; ++k) call += letters[random() % letters.size()];
    calls.push_back(call);
  }
  for (const std::string& call : calls) {
    // Has to be worked out before the check, because the check itself inserts a missing call. Ten
    // blank-filled characters are compared, so a call ending in blanks equals the one without
    // them.
    const bool seen_before =
        std::any_of(contest.WorkedTable.begin(), contest.WorkedTable.end(),
                    [&](const WorkedRecord& r) { return std::string(r.data(), 10) == Padded(call).substr(0, 10); });
    EXPECT_EQ(CheckAndMarkWorked(contest, Padded(call), 17), seen_before) << call;
    ASSERT_TRUE(Sorted(contest.WorkedTable)) << call;
  }
}

TEST(CheckAndMarkWorked, FullTableGivesUpKnownStationsFirst) {
  ContestState contest;
  // Pushing records directly keeps the table sorted only because these calls have equal length and
  // rising numbers.
  for (int i = 0; i < kWorkedTableMax; ++i) {
    WorkedRecord r = Known(NumberedCall(i));
    // Index 16 is column 17, the one checked below. These records keep the known mark too, so it
    // is the other columns that make a record count as worked.
    if (i % 2 == 0) r[16] = '1';  // every other one already worked
    contest.WorkedTable.push_back(r);
  }
  // The table is full, so the new call gets in by pushing out a record that has nothing but the
  // known mark. The size stays at the limit and the overflow flag stays down.
  EXPECT_FALSE(CheckAndMarkWorked(contest, Padded("K12345X"), 17));
  EXPECT_EQ(contest.WorkedTable.size(), static_cast<size_t>(kWorkedTableMax));
  EXPECT_TRUE(Sorted(contest.WorkedTable));
  EXPECT_TRUE(CheckAndMarkWorked(contest, Padded("K12345X"), 17));
  EXPECT_FALSE(contest.WorkedTableOverflow);
  // Worked records are never given up.
  for (int i = 0; i < kWorkedTableMax; i += 2) {
    const std::string call = NumberedCall(i);
    ASSERT_TRUE(CheckAndMarkWorked(contest, Padded(call), 17)) << call;
  }
}

TEST(CheckAndMarkWorked, TableOfWorkedCallsOverflowsAndTellsOnce) {
  ContestState contest;
  for (int i = 0; i < kWorkedTableMax; ++i) CheckAndMarkWorked(contest, Padded(NumberedCall(i)), 17);
  ASSERT_EQ(contest.WorkedTable.size(), static_cast<size_t>(kWorkedTableMax));
  const std::vector<WorkedRecord> before = contest.WorkedTable;
  // Every record is worked, so none can be given up. The call is kept outside WorkedTable, which
  // must stay equal to the copy taken before.
  EXPECT_FALSE(CheckAndMarkWorked(contest, Padded("DL1ABC"), 17));
  EXPECT_EQ(contest.WorkedTable, before);
  EXPECT_TRUE(contest.WorkedTableOverflow);
  EXPECT_TRUE(CheckAndMarkWorked(contest, Padded("K10000"), 17));  // recorded calls still dupe
  // Calls beyond the full table dupe too, on their own band and mode only.
  EXPECT_TRUE(CheckAndMarkWorked(contest, Padded("DL1ABC"), 17));
  // Column 11 is band 1 CW. Calls beyond the table are remembered per column, so this one has to
  // be worked here once before it is a dupe.
  EXPECT_FALSE(CheckAndMarkWorked(contest, Padded("DL1ABC"), 11));
  EXPECT_TRUE(CheckAndMarkWorked(contest, Padded("DL1ABC"), 11));
  EXPECT_FALSE(CheckAndMarkWorked(contest, Padded("DL2ABC"), 17));
  EXPECT_EQ(contest.WorkedTable, before) << "the full table itself is left alone";

  FakePlatform fake;
  fake.screen().Window(20, 21, 32, 21);
  fake.screen().TextColor(1);
  fake.screen().TextBackground(7);
  ShowWorkedTableFullOnce(fake.platform(), contest);
  EXPECT_EQ(fake.TextAt(55, 22, 25), "Worked-call list full    ");
  EXPECT_EQ(fake.screen().WindowLeft(), 20);
  EXPECT_EQ(fake.screen().Foreground(), 1);
  EXPECT_EQ(fake.screen().Background(), 7);
  const size_t tones = fake.Tones().size();
  EXPECT_GT(tones, 0u);
  // Wiping the message lets the second call be judged: blanks and an unchanged tone count mean
  // that it neither drew nor sounded again.
  ClearWindow(fake.screen(), 55, 22, 79, 22, 0, 7);
  ShowWorkedTableFullOnce(fake.platform(), contest);
  EXPECT_EQ(fake.TextAt(55, 22, 25), std::string(25, ' '));
  EXPECT_EQ(fake.Tones().size(), tones);
}

// --- points and multipliers ---

struct PointsCase {
  uint16_t own_entity;
  char own_continent;
  uint16_t entity;
  bool home;
  int points;
};

// The first fitting row decides: a home station worked from abroad gives 10, the same entity 2,
// the same continent 3, another continent 5. Germany working Germany fits the entity row before
// the continent row and gets 2, not 3. An own entity of 0 does not count as abroad, so even a home
// station gives it only 3.
TEST(QsoPoints, TheFourRowsInOrder) {
  Tables t;
  const std::vector<PointsCase> cases = {
      {kGermany, '1', 6, true, 10},   // own station abroad, home station same continent
      {kJapan, '2', 6, true, 10},     // or another one
      {kUsa, '4', 4, true, 10},
      {6, '1', 5, true, 2},           // entity 5 counts as 6
      {6, '1', 6, true, 2},
      {6, '1', 2, true, 3},           // another entity of the own continent
      {6, '1', 4, true, 5},           // the Asiatic part is another continent
      {6, '1', kGermany, false, 3},
      {6, '1', kJapan, false, 5},
      {4, '2', kJapan, false, 3},
      {4, '2', 4, true, 2},
      {kGermany, '1', kGermany, false, 2},
      {kGermany, '1', kUsa, false, 5},
      {0, '1', kGermany, false, 3},   // unknown own call scores by the continent rows
      {0, '1', 6, true, 3},
  };
  for (const PointsCase& c : cases) {
    EXPECT_EQ(QsoPoints(c.own_entity, c.own_continent, c.entity, c.home, ContinentCodeOf(t.ref, c.entity)),
              c.points)
        << c.own_entity << " works " << c.entity;
  }
}

// Runs the logging step's part of one QSO, as the callers do.
struct Logged {
  bool dupe;
  // Keeps its default contents when the QSO is not scored; the " -" in the points text of a dupe
  // comes from there.
  QsoScoreColumns columns;
  std::string rcvd;
};

// The order matters. The call is analysed first because scoring takes the station from
// contest.Analysis. The QSO is counted before the dupe check, so dupes and unknown entities still
// show in the counts. Points and multipliers follow only for a new contact with a known entity.
Logged LogOne(Tables& t, ContestState& contest, const std::string& call, int band, int mode,
              std::string rcvd) {
  AnalyseCall(contest, t.ref, call);
  // Text starting with a capital letter gives its first two characters as the oblast, so "MAX"
  // gives "MA" and "M" stays a single letter. Digits or empty text give two blanks.
  const std::string oblast = !rcvd.empty() && rcvd[0] >= 'A' && rcvd[0] <= 'Z' ? rcvd.substr(0, 2) : "  ";
  // Four characters leave a last place for the '?' that ScoreQso puts into this local copy when
  // the oblast is unknown.
  rcvd.resize(4, ' ');
  Logged out;
  // Element 7 holds the totals and must be raised in step with the band's own counters.
  BandCounters& counters = contest.BandScore[static_cast<size_t>(band)];
  (mode == 1 ? counters.QsosCw : counters.QsosSsb) += 1;
  (mode == 1 ? contest.BandScore[7].QsosCw : contest.BandScore[7].QsosSsb) += 1;
  out.dupe = CheckAndMarkWorked(contest, Padded(call), WorkedColumnOf(band, mode));
  if (!out.dupe && contest.Analysis.EntityIndex != 0) {
    ScoreQso(contest, t.ref, band, oblast, out.columns, rcvd);
  }
  out.rcvd = rcvd;
  return out;
}

TEST(ScoreQso, DxccMultiplierOncePerBand) {
  Tables t;
  ContestState contest;
  std::string sent;
  AnalyseOwnCall(contest, t.ref, "UA3ABC", sent);
  Logged q = LogOne(t, contest, "DL1ABC", 4, 1, "001");
  EXPECT_EQ(q.columns.DxccLabel, "DL");
  EXPECT_EQ(q.columns.PointsText, " 3");
  EXPECT_EQ(q.columns.OblastColumn, "  ");
  EXPECT_EQ(q.rcvd, "001 ");  // no oblast handling for a foreign station
  // DA and DL are prefixes of one entity, so this is no new multiplier on band 4. On band 5 it is,
  // and the label is DL, the first prefix of the row.
  q = LogOne(t, contest, "DA2XYZ", 4, 1, "002");
  EXPECT_EQ(q.columns.DxccLabel, "");
  q = LogOne(t, contest, "DA2XYZ", 5, 1, "003");
  EXPECT_EQ(q.columns.DxccLabel, "DL");
  q = LogOne(t, contest, "JA1ABC", 5, 1, "004");
  EXPECT_EQ(q.columns.DxccLabel, "JA");
  EXPECT_EQ(q.columns.PointsText, " 5");
  EXPECT_EQ(contest.BandScore[4].DxccMults, 1);
  EXPECT_EQ(contest.BandScore[5].DxccMults, 2);
  EXPECT_EQ(contest.BandScore[7].DxccMults, 3);
  EXPECT_EQ(contest.BandScore[7].Points, 3 + 3 + 3 + 5);
}

// The dupe check goes by band and mode, the multipliers by band alone. SSB after CW therefore
// earns another 5 points but no entity or oblast. The third QSO is a dupe: counted, not scored, so
// the points end at 5 + 5 = 10.
TEST(ScoreQso, SameCallOtherModeScoresAgainWithoutNewMultipliers) {
  Tables t;
  ContestState contest;
  std::string sent;
  AnalyseOwnCall(contest, t.ref, "UA3ABC", sent);
  Logged q = LogOne(t, contest, "UA9ABC", 4, 1, "CB");
  EXPECT_EQ(q.columns.PointsText, " 5");
  EXPECT_EQ(q.columns.DxccLabel, "R9-0");
  EXPECT_EQ(q.columns.OblastColumn, "CB");
  q = LogOne(t, contest, "UA9ABC", 4, 2, "CB");
  EXPECT_FALSE(q.dupe);
  EXPECT_EQ(q.columns.PointsText, " 5");
  EXPECT_EQ(q.columns.DxccLabel, "");
  EXPECT_EQ(q.columns.OblastColumn, "  ");
  q = LogOne(t, contest, "UA9ABC", 4, 2, "CB");
  EXPECT_TRUE(q.dupe);
  EXPECT_EQ(q.columns.PointsText, " -");
  EXPECT_EQ(contest.BandScore[4].QsosSsb, 2);
  EXPECT_EQ(contest.BandScore[4].Points, 10);
  EXPECT_EQ(contest.BandScore[4].OblastMults, 1);
}

struct OblastCase {
  const char* call;
  const char* rcvd;
  const char* column;
  const char* rcvd_logged;
};

TEST(ScoreQso, OblastAliasesAndUnknownCodes) {
  Tables t;
  const std::vector<OblastCase> cases = {
      {"UA3ABC", "MS", "MA", "MS  "},
      {"UA3ABC", "MA", "MA", "MA  "},
      {"UA3ABC", "YN", "JN", "YN  "},
      {"UA3ABC", "SH", "YA", "SH  "},
      {"R1ANA", "AN", "AN", "AN  "},
      {"UA3ABC", "ZZ", "  ", "ZZ ?"},
      {"UA3ABC", "M", "  ", "M  ?"},
      {"UA3ABC", "001", "  ", "001?"},  // a home station sending a number
      {"UA3ABC", "", "  ", "   ?"},
      {"UA3ABC", "MAX", "MA", "MAX "},
  };
  for (const OblastCase& c : cases) {
    // Each case needs a fresh contest, as an oblast already counted on the band leaves the column
    // blank; "MA" after "MS" would be such a pair.
    ContestState contest;
    std::string sent;
    AnalyseOwnCall(contest, t.ref, "DL1ABC", sent);
    const Logged q = LogOne(t, contest, c.call, 3, 1, c.rcvd);
    EXPECT_EQ(q.columns.OblastColumn, c.column) << c.rcvd;
    EXPECT_EQ(q.rcvd, c.rcvd_logged) << c.rcvd;
    EXPECT_EQ(q.columns.PointsText, "10") << c.rcvd;  // points whatever the oblast
  }
  // An alias and its target are one multiplier.
  ContestState contest;
  EXPECT_EQ(LogOne(t, contest, "UA3ABC", 3, 1, "MS").columns.OblastColumn, "MA");
  EXPECT_EQ(LogOne(t, contest, "UA3ABD", 3, 1, "MA").columns.OblastColumn, "  ");
  EXPECT_EQ(contest.BandScore[3].OblastMults, 1);
}

TEST(ScoreQso, AliasTableLeadsOnlyIntoTheListAndNeverChains) {
  Tables t;
  // Position 0 means not in the list; real positions start at 1. Since an alias is not in the list
  // and its target is, one replacement is enough and the result is never looked up as an alias
  // again.
  for (const OblastAlias& a : kOblastAliases) {
    EXPECT_EQ(OblastPosition(t.ref, a.Received), 0) << a.Received;
    EXPECT_GT(OblastPosition(t.ref, a.CountedAs), 0) << a.CountedAs;
    EXPECT_EQ(OblastCountedAs(a.Received), a.CountedAs);
  }
  EXPECT_EQ(OblastPosition(t.ref, "AB"), 1);
  EXPECT_EQ(OblastPosition(t.ref, "YA"), 92);
  EXPECT_EQ(OblastPosition(t.ref, "  "), 0);
}

TEST(ScoreQso, TotalsStayTheSumOfTheBands) {
  Tables t;
  ContestState contest;
  std::string sent;
  AnalyseOwnCall(contest, t.ref, "UA3ABC", sent);
  const std::vector<std::string> calls = {"DL1ABC", "UA9ABC", "UA1AAA", "JA1ABC", "K1ABC", "QQ1ABC", "UA2FAA"};
  const std::vector<std::string> rcvd = {"001", "CB", "SP", "002", "003", "004", "KA"};
  for (int i = 0; i < 60; ++i) {
    // Steps of 5 reach all 7 calls. The call repeats every 7 QSOs and band with mode every 12, so
    // a combination would come back only after 84 and none of the 60 is a dupe.
    const size_t k = static_cast<size_t>(i * 5) % calls.size();
    LogOne(t, contest, calls[k], 1 + i % 6, 1 + (i / 6) % 2, rcvd[k]);
  }
  BandCounters sum;
  for (int b = 1; b <= 6; ++b) {
    const BandCounters& c = contest.BandScore[b];
    sum.QsosCw += c.QsosCw;
    sum.QsosSsb += c.QsosSsb;
    sum.Points += c.Points;
    sum.DxccMults += c.DxccMults;
    sum.OblastMults += c.OblastMults;
  }
  EXPECT_EQ(sum, contest.BandScore[7]);
  EXPECT_GT(sum.OblastMults, 0);
}

TEST(ResetScoring, KeepsOnlyUnworkedMarksOfKnownStations) {
  Tables t;
  ContestState contest;
  contest.WorkedTable = {Known("DL1ABC"), Known("K1ABC"), Known("UA3ABC")};
  // This record exists only through the QSO and has no known mark, so the reset drops it. K1ABC is
  // worked in another column than its mark's, so its record stays and only the worked column is
  // blanked.
  LogOne(t, contest, "JA1ABC", 4, 1, "001");
  LogOne(t, contest, "K1ABC", 4, 1, "002");
  LogOne(t, contest, "UA3ABC", 1, 1, "MA");  // replaces the known mark on 1.8 CW
  ResetScoring(contest);
  ASSERT_EQ(contest.WorkedTable.size(), 2u);
  EXPECT_EQ(std::string(contest.WorkedTable[0].data(), 22), std::string(Known("DL1ABC").data(), 22));
  EXPECT_EQ(std::string(contest.WorkedTable[1].data(), 22), std::string(Known("K1ABC").data(), 22));
  for (const BandCounters& c : contest.BandScore) EXPECT_EQ(c, BandCounters{});
  for (const auto& row : contest.DxccMultFlags) EXPECT_TRUE(std::none_of(row.begin(), row.end(), [](bool f) { return f; }));
  for (const auto& row : contest.OblastMultFlags) EXPECT_TRUE(std::none_of(row.begin(), row.end(), [](bool f) { return f; }));
  EXPECT_FALSE(LogOne(t, contest, "K1ABC", 4, 1, "002").dupe);
}

}  // namespace
}  // namespace kolvarn

namespace kolvarn {
namespace {

// QSOs logged from the entry line into the log start-up has created, with JA
// the only DXCC entity: 5 points each for DL1ABC.
class JaQsoLogging : public testing::Scenario {
 protected:
  JaQsoLogging() {
    Program& p = program;
    BuildPrefixOblastMap(p.ref);
    BuildOblastList(p.ref);
    BuildDxccTable(p.ref, "2 JA,\r\n");
    p.setup.OwnCall = "DL1ABC";
    p.contest.SummaryCapacity = kSummaryMax;
    // The name has to be the own call plus .log, since LogLines reads the QSOs back from there.
    testing::WriteFileBytes("DL1ABC.log", "");
  }

  // Fills the entry fields as typing would and analyses the call before LogQso. Band and mode stay
  // as the program has set them.
  void LogEntered(const char* call) {
    Program& p = program;
    p.entry.Call = call;
    p.entry.Rcvd = "001";
    AnalyseCall(p.contest, p.ref, p.entry.Call);
    LogQso(p);
  }

  static std::vector<std::string> LogLines() {
    return testing::CrLfLines(testing::ReadFileOrEmpty("DL1ABC.log"));
  }
};

class WorkedTableFull : public JaQsoLogging {};

TEST_F(WorkedTableFull, QsoIsStillLoggedAndTheOperatorToldOnce) {
  Program& p = program;
  // Each record gets a worked mark, so none can be given up and the next new call meets a full
  // table.
  for (int i = 0; i < kWorkedTableMax; ++i) {
    CheckAndMarkWorked(p.contest, Padded(NumberedCall(i)), 11);
  }
  LogEntered("JA1ABC");
  EXPECT_EQ(fake.TextAt(55, 22, 21), "Worked-call list full");
  ClearWindow(p.screen, 55, 22, 79, 22, 0, 7);
  LogEntered("JA2ABC");
  const std::vector<std::string> lines = LogLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("JA1ABC"), std::string::npos);
  EXPECT_NE(lines[1].find("JA2ABC"), std::string::npos);
  EXPECT_EQ(fake.TextAt(55, 22, 21), std::string(21, ' '));  // told once only
  EXPECT_EQ(p.contest.WorkedTable.size(), static_cast<size_t>(kWorkedTableMax));
  EXPECT_EQ(p.contest.BandScore[7].Points, 10);  // both scored: 5 + 5
}

TEST_F(WorkedTableFull, ADupeBeyondTheFullTableIsStillADupe) {
  Program& p = program;
  for (int i = 0; i < kWorkedTableMax; ++i) {
    CheckAndMarkWorked(p.contest, Padded(NumberedCall(i)), 11);
  }
  LogEntered("JA1ABC");
  LogEntered("JA1ABC");
  EXPECT_TRUE(p.entry.IsDupe);
  EXPECT_EQ(p.contest.BandScore[7].Points, 5) << "the dupe is not scored";
  EXPECT_EQ(p.contest.BandScore[7].QsosCw, 2) << "but counted";
  ASSERT_EQ(LogLines().size(), 2u);
}

TEST_F(WorkedTableFull, TypingACallWorkedBeyondTheFullTableShowsDupe) {
  Program& p = program;
  for (int i = 0; i < kWorkedTableMax; ++i) {
    CheckAndMarkWorked(p.contest, Padded(NumberedCall(i)), 11);
  }
  LogEntered("JA1ABC");
  ASSERT_TRUE(p.contest.WorkedTableOverflow);
  // The column that LogQso used is read back, so the cases do not depend on the program's starting
  // band and mode.
  const int logged = p.contest.WorkedColumn;
  struct Case {
    const char* typed;
    int worked_column;
    bool dupe;
  } cases[] = {{"JA1ABC", logged, true},
               {"JA1AB", logged, false},
               {"JA1ABC", logged + 1, false},
               {"JA2ABC", logged, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + " in column " + std::to_string(c.worked_column));
    p.contest.WorkedColumn = static_cast<uint8_t>(c.worked_column);
    p.entry.Call = c.typed;
    p.entry.Cursor = static_cast<uint8_t>(p.entry.Call.size() + 1);
    RefreshCallChecks(p);
    EXPECT_EQ(p.entry.IsDupe, c.dupe);
    EXPECT_EQ(fake.TextAt(44, 21, 6), c.dupe ? " DUPE " : "      ");
  }
}

class SummaryMemory : public JaQsoLogging {};

// With 56 free bytes the summary line still fits, with 55 it does not. The list stays at 1 until
// memory returns for the last QSO and then grows to 2, while the log file and the score take all
// four: 4 * 5 = 20 points.
TEST_F(SummaryMemory, QsoWithoutRoomForItsSummaryLineIsStillLoggedAndScored) {
  Program& p = program;
  struct Case {
    const char* call;
    uint32_t free_bytes;
    size_t lines_after;
  } cases[] = {{"JA1AAA", 56, 1}, {"JA1BBB", 55, 1}, {"JA1CCC", 0, 1}, {"JA1DDD", 600000, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    fake.SetFreeMemory(c.free_bytes);
    LogEntered(c.call);
    EXPECT_EQ(p.contest.QsoSummaryList.size(), c.lines_after);
  }
  const std::vector<std::string> lines = LogLines();
  ASSERT_EQ(lines.size(), 4u) << "every QSO is in the log file";
  EXPECT_NE(lines[2].find("JA1CCC"), std::string::npos);
  EXPECT_EQ(p.contest.BandScore[7].QsosCw, 4);
  EXPECT_EQ(p.contest.BandScore[7].Points, 20) << "and every one is scored";
}

}  // namespace
}  // namespace kolvarn
