// The station's plain messages: status and talk lines checked field by field,
// and the roster's logic (gone, running on a band, clocks off).
#include "station/station_status.h"

#include <gtest/gtest.h>

namespace kolvarn {
namespace {

// The status that the tests below start from. The literal line of the read-back test spells out
// these same values, and the roster test relies on band 4, mode 1 and the running flag, so a
// change here has to be carried there.
PcStatus Run1() {
  PcStatus s;
  s.Station = "RUN-1";
  s.Operator = "UA3XYZ";
  s.Band = 4;
  s.Mode = 1;
  s.FrequencyHz = 14'025'370;
  s.Running = true;
  s.Qsos10 = 17;
  s.Qsos60 = 123;
  s.UtcSeconds = UtcSecondsOf({2026, 3, 17, 12, 34, 56});
  return s;
}

TEST(StationStatus, UtcSecondsCountFrom1970) {
  EXPECT_EQ(UtcSecondsOf({1970, 1, 1, 0, 0, 0}), 0);
  // 10957 days to 1 January 2000 plus 31 and 29 make 11017 days; times 86400, plus one second,
  // gives 951868801. Without 29 February the result would be 86400 lower.
  EXPECT_EQ(UtcSecondsOf({2000, 3, 1, 0, 0, 1}), 951868801);  // after a leap day of a century's leap year
  EXPECT_EQ(UtcSecondsOf({2026, 12, 31, 23, 59, 59}), 1798761599);
}

TEST(StationStatus, AStatusReadsBackAsSentAndAnyBadFieldGivesNone) {
  const std::string line = EncodeStatus(Run1());
  EXPECT_EQ(line, "kolvarn 1|ST|RUN-1|UA3XYZ|4|1|14025370|1|17|123|1773750896");
  EXPECT_EQ(DecodeStatus(line), Run1());

  struct Case {
    const char* why;
    const char* text;
  };
  // Apart from the talk line, each row departs from the good line above in one place, so an
  // accepted row points at the one rule named in its why.
  const Case bad[] = {
      {"another protocol", "kolvarn 2|ST|RUN-1|UA3XYZ|4|1|14025370|1|17|123|1773750896"},
      {"a talk line", "kolvarn 1|TK|RUN-1|*|hello"},
      {"a field missing", "kolvarn 1|ST|RUN-1|UA3XYZ|4|1|14025370|1|17|123"},
      {"a field too many", "kolvarn 1|ST|RUN-1|UA3XYZ|4|1|14025370|1|17|123|1773750896|9"},
      {"a bad name", "kolvarn 1|ST|RUN.1|UA3XYZ|4|1|14025370|1|17|123|1773750896"},
      {"a control byte in a name", "kolvarn 1|ST|RUN%1B1|UA3XYZ|4|1|14025370|1|17|123|1773750896"},
      {"a broken escape", "kolvarn 1|ST|RUN-1%4|UA3XYZ|4|1|14025370|1|17|123|1773750896"},
      {"an operator that is no call", "kolvarn 1|ST|RUN-1|ua3xyz|4|1|14025370|1|17|123|1773750896"},
      {"band 7", "kolvarn 1|ST|RUN-1|UA3XYZ|7|1|14025370|1|17|123|1773750896"},
      {"mode 3", "kolvarn 1|ST|RUN-1|UA3XYZ|4|3|14025370|1|17|123|1773750896"},
      {"run neither 0 nor 1", "kolvarn 1|ST|RUN-1|UA3XYZ|4|1|14025370|2|17|123|1773750896"},
      {"a negative count", "kolvarn 1|ST|RUN-1|UA3XYZ|4|1|14025370|1|-1|123|1773750896"},
      {"a count too wide", "kolvarn 1|ST|RUN-1|UA3XYZ|4|1|14025370|1|17|12345|1773750896"},
      {"a frequency too wide", "kolvarn 1|ST|RUN-1|UA3XYZ|4|1|140253700000|1|17|123|1773750896"},
  };
  for (const Case& c : bad) EXPECT_FALSE(DecodeStatus(c.text)) << c.why;
  EXPECT_FALSE(DecodeStatus(line + std::string(kMaxAnnouncementText, ' '))) << "over-long";
}

TEST(StationStatus, TalkIsCutAndCleanedAndReadBackOnlyWhenSound) {
  // Control bytes are dropped, not replaced by a space: the tab's removal joins "callingyou", and
  // of the escape sequence the printable "[2J" stays.
  EXPECT_EQ(CleanTalkText("K3LR\x1b[2J calling\tyou on 20\x7f"), "K3LR[2J callingyou on 20");
  EXPECT_EQ(CleanTalkText(std::string(100, 'x')).size(), kMaxTalkText);
  const TalkMessage talk{"RUN-1", "*", "K3LR calling you on 20 | 100% sure"};
  const std::string line = EncodeTalk(talk);
  // The percent sign is escaped as well as the separator; otherwise a typed "%7C" would read back
  // as a bar.
  EXPECT_EQ(line, "kolvarn 1|TK|RUN-1|*|K3LR calling you on 20 %7C 100%25 sure");
  EXPECT_EQ(DecodeTalk(line), talk);
  EXPECT_EQ(DecodeTalk(EncodeTalk({"RUN-1", "MULT-2", "QRX"}))->To, "MULT-2");
  for (const char* bad : {"kolvarn 1|TK|RUN-1|*|", "kolvarn 1|TK|RUN-1|all|%07bell", "kolvarn 1|TK|RUN-1|**|hi",
                          "kolvarn 1|TK|RUN 1|*|hi", "kolvarn 1|ST|RUN-1|*|hi"}) {
    EXPECT_FALSE(DecodeTalk(bad)) << bad;
  }
  // One character over the limit, of a letter that needs no escape, so the text is equally long
  // before and after decoding.
  EXPECT_FALSE(DecodeTalk("kolvarn 1|TK|RUN-1|*|" + std::string(kMaxTalkText + 1, 'x'))) << "over-long text";
}

TEST(StationStatus, TheRosterKnowsWhoIsGoneWhoRunsWhereAndWhoseClockIsOff) {
  Roster roster;
  const int64_t our_utc = Run1().UtcSeconds;
  PcStatus run = Run1();
  PcStatus mult = Run1();
  mult.Station = "MULT-2";
  mult.Running = false;  // search and pounce on the same band
  // Three seconds behind is told as off; the two seconds used further down are not. Together they
  // pin the tolerance from both sides.
  mult.UtcSeconds = our_utc - 3;
  NoteStatus(roster, run, 1'000'000, our_utc, "HQ");
  NoteStatus(roster, mult, 1'000'000, our_utc, "HQ");
  NoteStatus(roster, Run1(), 1'000'000, our_utc, "RUN-1");  // ourselves: not a row of the roster
  ASSERT_EQ(roster.size(), 2u);
  // MULT-2 sits on the same band and mode but does not run, so it must not be the answer.
  EXPECT_EQ(RunningOn(roster, 4, 1, 2'000'000), "RUN-1");
  EXPECT_EQ(RunningOn(roster, 4, 2, 2'000'000), "") << "the same band on SSB is free";
  EXPECT_EQ(RunningOn(roster, 5, 1, 2'000'000), "");
  EXPECT_EQ(ClocksOff(roster, 2'000'000), std::vector<std::string>{"MULT-2"});

  // A newer status replaces the row: MULT-2 now runs on 21 with its clock right.
  mult.Running = true;
  mult.Band = 5;
  mult.UtcSeconds = our_utc + 2;
  NoteStatus(roster, mult, 9'000'000, our_utc, "HQ");
  ASSERT_EQ(roster.size(), 2u);
  EXPECT_EQ(RunningOn(roster, 5, 1, 9'000'000), "MULT-2");
  EXPECT_TRUE(ClocksOff(roster, 9'000'000).empty()) << "2 s off is within the tolerance";

  // RUN-1 unheard for more than 10 s is gone: it runs nowhere and its clock is not told.
  run.UtcSeconds = our_utc + 30;
  // Heard at the old instant again, but now 30 s off: the clock would be told if the row still
  // counted, so the empty list below comes from being gone.
  NoteStatus(roster, run, 1'000'000, our_utc, "HQ");
  // Heard at 1'000'000, so this is exactly 10 s and still present; one microsecond more is gone.
  // Row 0 must be RUN-1 here, as MULT-2 was heard at 9'000'000.
  EXPECT_FALSE(IsGone(roster[0], 11'000'000));
  EXPECT_TRUE(IsGone(roster[0], 11'000'001));
  EXPECT_EQ(RunningOn(roster, 4, 1, 11'000'001), "");
  EXPECT_TRUE(ClocksOff(roster, 11'000'001).empty());
}

}  // namespace
}  // namespace kolvarn
