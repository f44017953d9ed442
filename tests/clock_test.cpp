// The entry-line clock, the contest date and the WRITELOG time entry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/date_time_entry.h"
#include "logfile/date_time_text.h"
#include "actions/clock_tick.h"
#include "core/dispatch.h"
#include "core/entry_line.h"
#include "display/clock_line.h"
#include "platform/keys.h"
#include "contest_fixture.h"
#include "scenario.h"
#include "screen/layout.h"

namespace kolvarn {
namespace {

using testing::kScriptEndedCode;
using testing::Scenario;
using testing::SummaryLineOf;

// Drives UpdateClock directly, without the main loop. Time moves when the test waits on the
// platform's timer, and the idle limit of a whole day leaves room for waits of several minutes.
class ClockTest : public Scenario {
 protected:
  ClockTest() { fake.SetIdleLimitMs(24ull * 3600 * 1000); }
  // Reads the digits back from the screen, so a right time in the state that was not drawn still
  // fails.
  std::string TimeShown() const {
    return fake.TextIn(area::kHourWindow, 1, 2) + ":" + fake.TextIn(area::kMinuteWindow, 1, 2) + ":" +
           fake.TextIn(area::kSecondWindow, 1, 2);
  }
  void AdvanceMs(unsigned ms) { fake.platform().timer.WaitMs(ms); }
};

TEST_F(ClockTest, ShowsTheTimeAndRedrawsOnlyWhatChanged) {
  fake.SetClock({2001, 3, 17, 9, 5, 7});
  UpdateClock(program);
  EXPECT_EQ(TimeShown(), "09:05:07");
  EXPECT_EQ(program.clock.HourText, "09");
  EXPECT_EQ(program.clock.MinuteText, "05");
  EXPECT_EQ(program.rate.MinuteSlot, 6);
  EXPECT_EQ(program.rate.RateBlock, 1);

  // The first drawing marked the screen, so the marks are cleared to leave just what the next call
  // draws. 400 ms after 09:05:07 is still the same second.
  program.screen.ClearDirty();
  AdvanceMs(400);
  UpdateClock(program);
  EXPECT_FALSE(program.screen.AnyDirty()) << "an idle wait within the same second draws nothing";

  // 400 ms and 53 s after 09:05:07 make 09:06:00.4. The minute slot goes from 6 to 7 while the
  // rate block stays 1.
  AdvanceMs(53'000);
  UpdateClock(program);
  EXPECT_EQ(TimeShown(), "09:06:00");
  EXPECT_EQ(program.rate.MinuteSlot, 7);
  EXPECT_EQ(program.rate.RateBlock, 1);
  // Five more minutes lead to 09:11, where the rate block is expected to become 2.
  AdvanceMs(5 * 60'000);
  UpdateClock(program);
  EXPECT_EQ(program.rate.RateBlock, 2);
}

struct MidnightCase {
  DateTime before;
  const char* date_before;
  const char* date_after;
  const char* year_after;
};
// gtest shows a case by these instead of its bytes.
void PrintTo(const MidnightCase& c, std::ostream* os) {
  *os << c.date_before << " 23:59:59 -> " << c.date_after << " " << c.year_after;
}
// gtest allows only letters, digits and underscores in a case name, so the dots go: "MAR.17" and
// "MAR.18" give "MAR17ToMAR18".
std::string MidnightName(const ::testing::TestParamInfo<MidnightCase>& info) {
  std::string name = std::string(info.param.date_before) + "To" + info.param.date_after;
  std::erase(name, '.');
  return name;
}

class Midnight : public ClockTest, public ::testing::WithParamInterface<MidnightCase> {};

// The date is set from the clock once before midnight; afterwards UpdateClock alone has to carry
// it over. One second is enough to go from 23:59:59 to 00:00:00.
TEST_P(Midnight, ChangesTheDateBeforeTheNewHourIsShown) {
  const MidnightCase& c = GetParam();
  fake.SetClock(c.before);
  SetDateFromClock(program);
  UpdateClock(program);
  EXPECT_EQ(program.clock.DateText, c.date_before);
  EXPECT_EQ(TimeShown(), "23:59:59");
  AdvanceMs(1000);
  UpdateClock(program);
  EXPECT_EQ(program.clock.DateText, c.date_after);
  EXPECT_EQ(program.clock.YearText, c.year_after);
  EXPECT_EQ(TimeShown(), "00:00:00");
}

// An ordinary day, the end of February in a common year, and the turn of the year, the one case in
// which the year text changes too.
INSTANTIATE_TEST_SUITE_P(DayMonthYear, Midnight,
                         ::testing::Values(MidnightCase{{2001, 3, 17, 23, 59, 59}, "MAR.17",
                                                        "MAR.18", "2001"},
                                           MidnightCase{{2001, 2, 28, 23, 59, 59}, "FEB.28",
                                                        "MAR.01", "2001"},
                                           MidnightCase{{2001, 12, 31, 23, 59, 59}, "DEC.31",
                                                        "JAN.01", "2002"}),
                         MidnightName);

// The system clock steps (suspend and resume, NTP): the date follows at
// once, forwards or backwards, whether or not hour 00 is ever seen.
TEST_F(ClockTest, TheDateFollowsAClockThatJumps) {
  // In the last two cases the hour stays the same (14 to 14, 09 to 09) while the day differs, so a
  // date that followed only a change of hour would fail here.
  struct Case {
    const char* what;
    DateTime from, to;
    const char* date;
    const char* year;
  } cases[] = {
      {"forward over midnight", {2026, 12, 31, 23, 50, 0}, {2027, 1, 1, 1, 10, 0}, "JAN.01", "2027"},
      {"backward over midnight", {2027, 1, 1, 0, 10, 0}, {2026, 12, 31, 23, 50, 0}, "DEC.31", "2026"},
      {"a whole day, same hour", {2026, 6, 13, 14, 0, 0}, {2026, 6, 14, 14, 5, 0}, "JUN.14", "2026"},
      {"back into the same hour of yesterday",
       {2026, 6, 14, 9, 59, 0}, {2026, 6, 13, 9, 58, 0}, "JUN.13", "2026"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fake.SetClock(c.from);
    // Date and clock are first brought in line with `from`. Without this a case would start from
    // what the previous one left behind, and the jump under test would be a different one.
    SetDateFromClock(program);
    UpdateClock(program);
    fake.SetClock(c.to);
    UpdateClock(program);
    EXPECT_EQ(program.clock.DateText, c.date);
    EXPECT_EQ(program.clock.YearText, c.year);
  }
}

TEST_F(ClockTest, AQsoAfterAClockJumpCarriesTheNewDay) {
  fake.SetClock({2026, 12, 31, 23, 50, 0});
  // The jump is a step in the script, queued ahead of the pause and the keys, so it happens while
  // the main loop is already running and not before it starts.
  fake.Do([this] { fake.SetClock({2027, 1, 1, 1, 10, 0}); });
  fake.Pause(2000);
  Type("dl1abc 57+");
  fake.SetIdleLimitMs(100);
  RunOperating();
  ASSERT_EQ(program.contest.QsoSummaryList.size(), 1u);
  // A summary line has its date in columns 0 to 5 and its time from column 13; "01" is the hour
  // after the jump.
  EXPECT_EQ(SummaryLineOf(program, 0).substr(0, 6), "JAN.01");
  EXPECT_EQ(SummaryLineOf(program, 0).substr(13, 2), "01");
  EXPECT_EQ(program.contest.QsoSummaryList[0].Year, "2027");
}

TEST_F(ClockTest, DateFromTheClock) {
  struct Case {
    DateTime now;
    const char* date;
    const char* year;
  } cases[] = {
      {{2001, 1, 5, 12, 0, 0}, "JAN.05", "2001"},
      {{2024, 11, 30, 12, 0, 0}, "NOV.30", "2024"},
      {{1999, 12, 31, 12, 0, 0}, "DEC.31", "1999"},  // a clock set wrong is not moved a century on
  };
  for (const Case& c : cases) {
    fake.SetClock(c.now);
    SetDateFromClock(program);
    EXPECT_EQ(program.clock.DateText, c.date);
    EXPECT_EQ(program.clock.YearText, c.year);
  }
}

TEST_F(ClockTest, OperatingQsoCarriesTheDateOfItsDay) {
  fake.SetClock({2001, 3, 17, 23, 59, 58});
  // Three seconds after 23:59:58 it is 00:00:01 of the next day, so the QSO typed then must show
  // MAR.18 and 00:00.
  fake.Pause(3000);
  Type("dl1abc 57+");
  fake.SetIdleLimitMs(100);
  RunOperating();
  ASSERT_EQ(program.contest.QsoSummaryList.size(), 1u);
  EXPECT_EQ(SummaryLineOf(program, 0).substr(0, 6), "MAR.18");
  EXPECT_EQ(SummaryLineOf(program, 0).substr(13, 5), "00:00");
}

// --- the date prompt ---

class DatePrompt : public Scenario {
 protected:
  // Runs the prompt on the keys given; returns whether it ended by itself.
  bool Prompt() {
    // EnterDate reads the scripted keys until a date is confirmed. When the script runs dry, or on
    // Alt+X, it leaves by ProgramExit instead; the code is kept so that a test can tell the two
    // apart.
    try {
      EnterDate(program);
      return true;
    } catch (const ProgramExit& e) {
      exit_code = e.code;
      return false;
    }
  }
  // Starts at 1 so that the 0 expected from Alt+X cannot be a value nobody set.
  int exit_code = 1;
};

TEST_F(DatePrompt, EditsAndConfirmsOnlyACompleteDate) {
  using namespace key;
  // The shortened year traced: Backspace turns 2001 into 200, the first Enter is refused, '2'
  // makes 2002 and the second Enter takes it. In the dot case the first Backspace leaves the dot
  // standing and the second removes the 7, so '5' gives MAR.15.
  struct Case {
    const char* name;
    std::vector<testing::Key> keys;
    const char* date;
    const char* year;
  } cases[] = {
      {"Enter keeps the date", {{kEnter}}, "MAR.17", "2001"},
      {"Esc confirms too", {{kEsc}}, "MAR.17", "2001"},
      {"Alt+N confirms too", {testing::Key::Ext(kAltN)}, "MAR.17", "2001"},
      {"a shortened year is not confirmed until complete",
       {{kBackspace}, {kEnter}, {'2'}, {kEnter}}, "MAR.17", "2002"},
      {"Backspace never removes a dot",
       {testing::Key::Ext(kLeft), testing::Key::Ext(kLeft), testing::Key::Ext(kLeft),
        testing::Key::Ext(kLeft), {kBackspace}, {kBackspace}, {'5'}, {kEnter}},
       "MAR.15", "2001"},
      {"a letter at position 5 is ignored",
       {testing::Key::Ext(kHome), testing::Key::Ext(kRight), testing::Key::Ext(kRight),
        testing::Key::Ext(kRight), testing::Key::Ext(kRight), {'X'}, {kEnter}},
       "MAR.17", "2001"},
      {"the month is typed in letters",
       {testing::Key::Ext(kHome), testing::Key::Ext(kDel), testing::Key::Ext(kDel),
        testing::Key::Ext(kDel), testing::Key::Ext(kDel), {'a'}, {'p'}, {'r'}, {kEnter}},
       "APR.17", "2001"},
      {"a one-digit day gets its zero",
       {testing::Key::Ext(kLeft), testing::Key::Ext(kLeft), testing::Key::Ext(kLeft),
        testing::Key::Ext(kLeft), testing::Key::Ext(kLeft), {kBackspace}, {kEnter},
        testing::Key::Ext(kEnd), {'1'}, {kEnter}},
       "MAR.01", "2001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A confirmed case changes the clock's date, so the starting date is put back for the next
    // one.
    program.clock.DateText = "MAR.17";
    program.clock.YearText = "2001";
    for (const testing::Key& k : c.keys) fake.Press(k);
    ASSERT_TRUE(Prompt());
    // Keys left over would mean that the prompt had closed on an earlier Enter than the case
    // intends.
    EXPECT_EQ(fake.PendingKeys(), 0u) << "every key was read by the prompt";
    EXPECT_EQ(program.clock.DateText, c.date);
    EXPECT_EQ(program.clock.YearText, c.year);
  }
}

TEST_F(DatePrompt, RefusesADateTheLogCannotReadBack) {
  using namespace key;
  const testing::Key home = testing::Key::Ext(kHome);
  const testing::Key del = testing::Key::Ext(kDel);
  const testing::Key right = testing::Key::Ext(kRight);
  // Cases with `taken` false end with the prompt still open. "JANMAR.17.2" comes from typing JAN
  // before MAR.17.2001: the 14 characters are cut to the 11 the prompt holds.
  struct Case {
    const char* name;
    const char* start;  // the date the prompt opens with
    std::vector<testing::Key> keys;
    const char* shown;  // the prompt's text when it is still up, or the date taken
    bool taken;
  } cases[] = {
      {"a month typed in front of the old one", "MAR.17.2001", {home, {'J'}, {'A'}, {'N'}, {kEnter}},
       "JANMAR.17.2", false},
      {"no such month", "MAR.17.2001", {home, del, {'X'}, {kEnter}}, "XAR.17.2001", false},
      {"day 00", "MAR.17.2001", {home, right, right, right, right, del, del, {'0'}, {'0'}, {kEnter}},
       "MAR.00.2001", false},
      {"a day the month lacks", "MAR.31.2001", {home, del, del, del, {'A'}, {'P'}, {'R'}, {kEnter}},
       "APR.31.2001", false},
      {"February 29 of a common year", "FEB.28.2001",
       {home, right, right, right, right, right, del, {'9'}, {kEsc}}, "FEB.29.2001", false},
      {"February 29 of a leap year", "FEB.28.2000",
       {home, right, right, right, right, right, del, {'9'}, {kEsc}}, "FEB.29.2000", true},
      {"refused, then put right", "MAR.31.2001",
       {home, del, del, del, {'A'}, {'P'}, {'R'}, {kEnter}, right, right, del, {'0'}, {kEnter}},
       "APR.30.2001", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string start = c.start;
    // The start text is split around its second dot at index 6: "MAR.17" and "2001".
    program.clock.DateText = start.substr(0, 6);
    program.clock.YearText = start.substr(7, 4);
    // The fake keeps its tones from one case to the next, so a refusal shows as growth over this
    // count.
    const size_t tones = fake.Tones().size();
    for (const testing::Key& k : c.keys) fake.Press(k);
    EXPECT_EQ(Prompt(), c.taken) << "the prompt ends only on a real date";
    if (c.taken) {
      EXPECT_EQ(program.clock.DateText + "." + program.clock.YearText, c.shown);
    } else {
      // A refused date does not reach the clock's texts, so what was typed can only be read from
      // the screen.
      EXPECT_EQ(fake.TextIn(area::kDateValue, 1, 11), c.shown);
      EXPECT_EQ(program.clock.DateText + "." + program.clock.YearText, start) << "nothing taken";
      EXPECT_GT(fake.Tones().size(), tones) << "the refusal is heard";
    }
  }
}

TEST_F(DatePrompt, ShowsTheDateInItsWindow) {
  Prompt();  // the script is empty: the prompt stays up
  EXPECT_EQ(fake.TextIn(area::kDateLabel), " Date : ");
  EXPECT_EQ(fake.FgAt(58, 21), 15);
  EXPECT_EQ(fake.BgAt(58, 21), 4);
  EXPECT_EQ(fake.TextIn(area::kDateValue, 1, 11), "MAR.17.2001");
  EXPECT_EQ(program.screen.CursorScreenX(), 76);
}

TEST_F(DatePrompt, AltXEndsTheProgramAtOnce) {
  fake.PressExt(key::kAltX);
  // This Return would confirm the unchanged date if the prompt were still reading, and Prompt
  // would then return true.
  fake.Type("\r");
  EXPECT_FALSE(Prompt());
  EXPECT_EQ(exit_code, 0);
  EXPECT_EQ(fake.Row(21), std::string(80, ' '));
}

// --- the WRITELOG time entry, through the main loop ---

class TimeEntryTest : public Scenario {
 protected:
  // In this logging mode the operator types the time of a QSO, so these tests set hour and minute
  // through keys and not through the fake clock.
  TimeEntryTest() { program.setup.LoggingMode = kWritelog; }

  // The first entry of a new log offers hour 12: type a whole time instead.
  void FirstTime(const std::string& hhmm) {
    fake.Press(key::kBackspace);  // minute at its start: back to the hour
    fake.Press(key::kBackspace);
    fake.Press(key::kBackspace);
    Type(hhmm);
  }
  void NextEntry() { fake.Press(key::kCtrlW); }
  // Counts over the whole test, not since the last call. The tests use 540 Hz for the
  // question-mark tone and 770 Hz for the beep at a refused key.
  int ToneCount(unsigned hz) const {
    int n = 0;
    for (const auto& t : fake.Tones()) n += t.hz == hz ? 1 : 0;
    return n;
  }
  std::string HourShown() const { return fake.TextIn(area::kHourWindow, 1, 2); }
};

// `first` is the whole time of the first entry, `minute` what is typed in the second; `hour` is
// the hour expected then, and `tone` whether the change must be heard.
struct HourRuleCase {
  const char* first;
  const char* minute;
  const char* hour;
  bool tone;
};
void PrintTo(const HourRuleCase& c, std::ostream* os) {
  *os << "after " << c.first << " the minute " << c.minute << " gives hour " << c.hour
      << (c.tone ? " with the tone" : "");
}
std::string HourRuleName(const ::testing::TestParamInfo<HourRuleCase>& info) {
  const HourRuleCase& c = info.param;
  return std::string("After") + c.first + "Minute" + c.minute + "Hour" + c.hour;
}

class HourRule : public TimeEntryTest, public ::testing::WithParamInterface<HourRuleCase> {};

// The second entry gets a minute and no hour. A minute smaller than the last one can only belong
// to the next hour, so the hour has to move by itself and the operator is told by the tone.
TEST_P(HourRule, HourMovesOnWhenTheMinuteGoesBack) {
  const HourRuleCase& c = GetParam();
  FirstTime(c.first);
  NextEntry();
  Type(c.minute);
  EXPECT_EQ(RunOperating().code, kScriptEndedCode);
  EXPECT_EQ(program.clock.HourText, c.hour);
  EXPECT_EQ(program.clock.MinuteText, c.minute);
  EXPECT_EQ(HourShown(), c.hour);
  EXPECT_EQ(ToneCount(540), c.tone ? 6 : 0) << "the question-mark tone";
  EXPECT_EQ(program.op.LastHourText, c.hour);
  EXPECT_EQ(program.entry.ActiveField, 1) << "the call field follows";
}

// 05 after 14:55 means 15:05, while 58 stays in hour 14. An equal minute, 55 after 55, does not
// move the hour either. 00 after 09:59 checks that the new hour keeps two digits.
INSTANTIATE_TEST_SUITE_P(Minutes, HourRule,
                         ::testing::Values(HourRuleCase{"1455", "05", "15", true},
                                           HourRuleCase{"1455", "58", "14", false},
                                           HourRuleCase{"1455", "55", "14", false},
                                           HourRuleCase{"0959", "00", "10", true}),
                         HourRuleName);

TEST_F(TimeEntryTest, MinutesStayWithin00To59) {
  // A digit that would make the minutes more than 59 is refused with a beep;
  // a lone digit is completed by Tab as always.
  struct Case {
    const char* typed;  // after the hour 13
    const char* minute;
    bool beep;
  } cases[] = {{"99", "09", true}, {"60", "06", true}, {"7", "07", false}, {"59", "59", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // FirstTime relies on the first entry of an empty log, so the previous case's contest state is
    // thrown away.
    program.contest = ContestState{};
    const int beeps = ToneCount(770);
    // With "99" the first 9 is accepted, the second would make 99 and is refused with a beep, and
    // Tab completes the lone digit to "09". "60" becomes "06" in the same way.
    FirstTime(std::string("13") + c.typed + "\t");
    fake.SetIdleLimitMs(100);
    RunOperating();
    EXPECT_EQ(program.clock.HourText, "13");
    EXPECT_EQ(program.clock.MinuteText, c.minute);
    EXPECT_EQ(ToneCount(770) > beeps, c.beep);
  }
}

TEST_F(TimeEntryTest, PastMidnightTheDatePromptOpens) {
  FirstTime("2350");
  NextEntry();
  // 10 after 50 moves hour 23 on to 00. That is a new day, which typed times alone do not give, so
  // the program has to ask for the date.
  Type("10");
  EXPECT_EQ(RunOperating().code, kScriptEndedCode);
  EXPECT_EQ(program.clock.HourText, "00");
  EXPECT_EQ(ToneCount(540), 6);
  EXPECT_EQ(fake.TextIn(area::kDateLabel), " Date : ") << "the script ran dry inside the date prompt";
  // The prompt opens with the old date; moving it on is left to the operator.
  EXPECT_EQ(fake.TextIn(area::kDateValue, 1, 11), "MAR.17.2001");
}

TEST_F(TimeEntryTest, DatePromptAfterMidnightTakesTheNewDay) {
  FirstTime("2350");
  NextEntry();
  Type("10");
  // Five steps left bring the cursor from the end of the date to just behind the day, where
  // Backspace and '8' turn 17 into 18. The Return closes the prompt and the QSO follows at 00:10.
  fake.PressExt(key::kLeft);
  fake.PressExt(key::kLeft);
  fake.PressExt(key::kLeft);
  fake.PressExt(key::kLeft);
  fake.PressExt(key::kLeft);
  fake.Press(key::kBackspace);
  Type("8\r");
  Type("dl1abc 57+");
  EXPECT_EQ(RunOperating().code, kScriptEndedCode);
  EXPECT_EQ(program.clock.DateText, "MAR.18");
  EXPECT_EQ(fake.TextIn(area::kDatePrompt), std::string(21, ' ')) << "the prompt is cleared";
  EXPECT_EQ(fake.BgIn(area::kDatePrompt), 0);
  ASSERT_EQ(program.contest.QsoSummaryList.size(), 1u);
  EXPECT_EQ(SummaryLineOf(program, 0).substr(0, 6), "MAR.18");
  EXPECT_EQ(SummaryLineOf(program, 0).substr(13, 5), "00:10");
}

struct HourFieldCase {
  const char* typed;  // after the hour has been emptied; the minute follows
  const char* hour;
};
// The typed keys with Tab written out.
std::string TypedKeys(const HourFieldCase& c, const char* tab) {
  std::string text;
  for (const char* k = c.typed; *k != 0; ++k) text += *k == '\t' ? tab : std::string(1, *k);
  return text;
}
void PrintTo(const HourFieldCase& c, std::ostream* os) {
  *os << "\"" << TypedKeys(c, "<Tab>") << "\" gives hour " << c.hour;
}
std::string HourFieldName(const ::testing::TestParamInfo<HourFieldCase>& info) {
  return "Typed" + TypedKeys(info.param, "Tab");
}

class HourField : public TimeEntryTest, public ::testing::WithParamInterface<HourFieldCase> {};

// All cases end on minute 30, so a digit of the hour that slipped into the minute, or the other
// way round, shows in the second check.
TEST_P(HourField, TakesOnlyHoursOfTheDay) {
  const HourFieldCase& c = GetParam();
  FirstTime(c.typed);
  EXPECT_EQ(RunOperating().code, kScriptEndedCode);
  EXPECT_EQ(program.clock.HourText, c.hour);
  EXPECT_EQ(program.clock.MinuteText, "30");
  EXPECT_EQ(fake.PendingKeys(), 0u);
}

// "24": 4 is refused after 2, and Tab completes "02". "31930": no hour starts with 3, so it is
// dropped and 19 taken. In "7\t0130" the 7 is refused as well, and Tab on the still empty hour
// does not leave it.
INSTANTIATE_TEST_SUITE_P(
    Digits, HourField,
    ::testing::Values(HourFieldCase{"24\t30", "02"}, HourFieldCase{"29\t30", "02"},
                      HourFieldCase{"2330", "23"}, HourFieldCase{"31930", "19"},
                      HourFieldCase{"90130", "01"}, HourFieldCase{"\t1730", "17"},
                      HourFieldCase{"2030", "20"}, HourFieldCase{"7\t0130", "01"}),
    HourFieldName);

TEST_F(TimeEntryTest, EmptyMinuteTakesThePreviousOneAndLettersBeep) {
  FirstTime("1455");
  NextEntry();
  // The letter is refused with the single beep, so the minute is still empty when Tab comes and
  // takes 55 from the entry before. As 55 is not less than 55, the hour stays 14.
  Type("x\t");
  Type("dl1abc 57+");
  EXPECT_EQ(RunOperating().code, kScriptEndedCode);
  ASSERT_EQ(program.contest.QsoSummaryList.size(), 1u);
  EXPECT_EQ(SummaryLineOf(program, 0).substr(13, 5), "14:55");
  EXPECT_EQ(ToneCount(770), 1) << "the letter in the minute field beeps";
}

TEST_F(TimeEntryTest, ExtraDigitsDoNotLengthenTheTime) {
  // Ctrl+T reopens the time entry with two minute digits already there.
  FirstTime("1455");
  Type("dl1abc");
  fake.Press(key::kCtrlT);
  // The minute already holds 55, so the 7 has no room. Return goes back to the QSO, whose call was
  // typed before the time was reopened.
  Type("7\r");
  Type(" 57+");
  EXPECT_EQ(RunOperating().code, kScriptEndedCode);
  ASSERT_EQ(program.contest.QsoSummaryList.size(), 1u);
  EXPECT_EQ(SummaryLineOf(program, 0).substr(13, 5), "14:55");
}

// A band or mode key ends the time entry at once; the QSO logged afterwards
// must still carry a two-digit hour and minute, or its log line loses its
// columns and the replay at the next start cannot read it.
struct CutShortCase {
  const char* name;
  std::vector<testing::Key> keys;  // typed in the minute field of the second entry
  const char* time;
  int band;
  int mode;
};
void PrintTo(const CutShortCase& c, std::ostream* os) { *os << c.name; }

class TimeEntryCutShort : public TimeEntryTest,
                          public ::testing::WithParamInterface<CutShortCase> {};

// The first QSO sets the previous time to 14:55, and logging it opens the second time entry, which
// receives the case's keys. The time is checked in the summary and again in the written file,
// where it stands at column 22 and the call at 29.
TEST_P(TimeEntryCutShort, LeavesAWholeTimeForTheLogLine) {
  const CutShortCase& c = GetParam();
  FirstTime("1455");
  Type("ok1xyz 57+");
  for (const testing::Key& k : c.keys) fake.Press(k);
  Type("dl1abc 58+");
  EXPECT_EQ(RunOperating().code, kScriptEndedCode);
  ASSERT_EQ(program.contest.QsoSummaryList.size(), 2u);
  EXPECT_EQ(SummaryLineOf(program, 1).substr(13, 5), c.time);
  EXPECT_EQ(program.setup.Band, c.band);
  EXPECT_EQ(program.setup.Mode, c.mode);
  const std::vector<std::string> lines = testing::CrLfLines(testing::ReadFileOrEmpty("DL1ABC.log"));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back().substr(22, 5), c.time);
  EXPECT_EQ(lines.back().substr(29, 6), "DL1ABC") << "the columns after the time stay in place";
}

using testing::Key;
// A lone minute digit 7 becomes 07 and the hour stays 14, although 07 is less than 55. An emptied
// hour or minute falls back to 14:55, and an hour digit 2 becomes 02. The band expected is 4
// unless Alt+B or Alt+V has changed it.
INSTANTIATE_TEST_SUITE_P(
    Keys, TimeEntryCutShort,
    ::testing::Values(
        CutShortCase{"OneMinuteDigitThenAltB", {{'7'}, Key::Ext(key::kAltB)}, "14:07", 5, kCw},
        CutShortCase{"NoMinuteThenAltM", {Key::Ext(key::kAltM)}, "14:55", 4, kSsb},
        CutShortCase{"HourEmptiedThenAltV",
                     {{key::kBackspace}, {key::kEsc}, Key::Ext(key::kAltV)}, "14:55", 3, kCw},
        CutShortCase{"OneHourDigitThenCtrlF1",
                     {{key::kBackspace}, {key::kEsc}, {'2'}, Key::Ext(key::kCtrlF1)}, "02:55", 4,
                     kSsb}),
    [](const ::testing::TestParamInfo<CutShortCase>& param) { return std::string(param.param.name); });

TEST_F(TimeEntryTest, BackspaceAtTheCallStartReopensTheTime) {
  FirstTime("1455");
  Type("d");
  // The call's last letter goes first. The next two Backspaces then empty the minute, so that 07
  // is typed into a blank field.
  fake.Press(key::kBackspace);  // the call is empty again: back to the minute "55"
  fake.Press(key::kBackspace);
  fake.Press(key::kBackspace);
  Type("07");
  // Two digits complete the minute, so this letter must land in the call field without a Tab or
  // Return.
  Type("x");
  EXPECT_EQ(RunOperating().code, kScriptEndedCode);
  EXPECT_EQ(program.clock.MinuteText, "07") << "the time entry took the minute";
  EXPECT_EQ(program.entry.Call, "X") << "and gave the call field back";
  EXPECT_EQ(program.clock.HourText, "15") << "07 after 55 in the same hour";
}

}  // namespace
}  // namespace kolvarn
