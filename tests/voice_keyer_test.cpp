// The SSB back end: which recordings a message plays, and the real main loop
// on the fake platform with a voice player of virtual time: PTT around the
// playing, Esc, type-ahead, auto-CQ, notices for what cannot be played.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keyer/transmitter.h"
#include "keyer/voice_keyer.h"
#include "platform/keys.h"
#include "scenario.h"
#include "screen/layout.h"

namespace kolvarn::testing {
namespace {

using Files = std::vector<std::string>;

// Checks voice sending at two levels. The first two tests call the naming and expansion functions
// directly and compare file lists. The others share a fixture that queues keys, pauses and looks
// at the screen as a script, then runs the operating loop once through RunToEnd. Expectations on
// plays, PTT and the log therefore come after that call, and anything that sets up the device or
// the settings comes before it. Times are virtual microseconds, so starts and ends are compared
// exactly, without tolerances.
std::string Char(char c) { return VoiceFileOfCharacter(c); }

TEST(VoiceFiles, NamesOfSlotsAndCharacters) {
  const std::pair<int, const char*> slots[] = {
      {msg::kF1, "voice/F1.wav"},       {msg::kF10, "voice/F10.wav"},      {msg::kPlus, "voice/PLUS.wav"},
      {msg::kMinus, "voice/MINUS.wav"}, {msg::kBackslash, "voice/BACKSLASH.wav"},
      {msg::kTilde, "voice/TILDE.wav"}, {msg::kIns, "voice/INS.wav"},    {msg::kNoSlot, ""},
      {16, ""},
  };
  // A slot without a recording, kNoSlot or a number such as 16 that belongs to no slot, gives an
  // empty name and not an error.
  for (const auto& [slot, file] : slots) EXPECT_EQ(VoiceFileOfSlot(slot), file) << slot;
  const std::pair<char, const char*> chars[] = {
      {'A', "voice/chars/A.wav"}, {'z', "voice/chars/Z.wav"}, {'0', "voice/chars/0.wav"},
      {'/', "voice/chars/SLASH.wav"}, {' ', ""}, {'?', ""},
  };
  // Letters share one recording for both cases, so 'z' names Z.wav. The slash needs a word for its
  // name because it would otherwise split the path. Characters with no recording give an empty
  // name.
  for (const auto& [c, file] : chars) EXPECT_EQ(VoiceFileOfCharacter(c), file) << c;
}

// All the literal text of a message is covered by one slot recording, placed where the first
// non-blank text stands; calls and numbers are added character by character around it. In "TU $
// QRZ" the TU brings in PLUS.wav, R3A is spelled after it, and QRZ adds nothing more.
TEST(VoiceFiles, TheRecordingStandsWhereTheTextFirstStandsAndTheMarksAreSpelled) {
  FakePlatform fake;
  Program p(fake.platform());
  p.setup.OwnCall = "R3A";
  p.setup.SentNumber = "019";
  p.op.LastCall = "OK1X";
  p.op.LastSent = "018";
  struct Row {
    const char* call;
    const char* text;
    int slot;
    Files files;
  };
  const Row rows[] = {
      {"", "CQ TEST $", msg::kF1, {"voice/F1.wav", Char('R'), Char('3'), Char('A')}},
      {"K1X", "@ 5NN #", msg::kIns, {Char('K'), Char('1'), Char('X'), "voice/INS.wav", Char('0'), Char('1'), Char('9')}},
      {"", "@ 5NN #", msg::kIns, {Char('O'), Char('K'), Char('1'), Char('X'), "voice/INS.wav", Char('0'), Char('1'), Char('8')}},
      {"", "TU $ QRZ", msg::kPlus, {"voice/PLUS.wav", Char('R'), Char('3'), Char('A')}},  // one recording
      {"", " #", msg::kF2, {Char('0'), Char('1'), Char('8')}},   // blanks are no text to record
      {"", "+CQ -$", msg::kF1, {"voice/F1.wav", Char('R'), Char('3'), Char('A')}},  // speed marks are silent
      {"", "DE $", msg::kNoSlot, {Char('R'), Char('3'), Char('A')}},  // no stored message, no recording
  };
  for (const Row& r : rows) {
    // The call field decides which contact the marks refer to. With K1X entered, "@ 5NN #" spells
    // K1X and 019; with the field empty it falls back to LastCall and LastSent, so the same text
    // spells OK1X and 018.
    p.entry.Call = r.call;
    EXPECT_EQ(VoiceFiles(p, ExpandMessage(p, r.text, r.slot)), r.files) << r.text;
  }
}

// The texts are picked for the recordings they need: F3 is plain text and plays one file, F5 is a
// mark alone and needs characters only, F6 has text but no recording in the fixture. Ins has no
// line here, yet it plays the call, INS.wav and the number.
constexpr std::string_view kTexts =
    "F1:  CQ TEST $\r\nF2:  5NN #\r\nF3:  TU\r\nF4:  $\r\nF5:  @\r\nF6:  AGN\r\nF7:  NR?\r\n"
    "F8:  B4\r\nF9:  QRZ\r\nF10: CQ $\r\n + : TU $\r\n - : TU #\r\n \\ : ?\r\n ~ : AGN\r\n";

constexpr uint8_t kIdle = 0, kPtt = 2;

// Puts the program in SSB with a working device and a limited set of recordings. F6 and the letter
// Q are left out on purpose: VoiceNotice relies on their absence, so adding them would make its
// cases play. The fixed lengths let a test work out a message's duration, for example F2 with 001
// as 2000 + 3 * 300 = 2900 ms.
class VoiceScenario : public Scenario {
 protected:
  VoiceScenario() {
    WriteFileBytes("Texts.lst", kTexts);
    program.setup.Mode = kSsb;
    fake.EnableVoice();
    for (const char* slot : {"F1", "F2", "F3", "F10", "PLUS", "INS"}) {
      fake.VoiceFile(std::string("voice/") + slot + ".wav", 2000);
    }
    // These characters cover the own call DL1ABC, the worked call K1X and all digits. A new test
    // that spells another call needs its letters added here, or it gets a notice instead of a
    // play.
    for (const char c : std::string_view("ABCDLKX0123456789")) fake.VoiceFile(Char(c), 300);
  }
  void Wait(unsigned ms) { fake.Pause(ms); }
  void RunToEnd() { EXPECT_EQ(RunOperating().code, kScriptEndedCode) << fake.ScreenDump(); }
  // The keying port's PTT switches (start-up leaves it idle).
  std::vector<PortWrite> PttSwitches() const {
    // Keeps only writes that change the value, counting from idle. Writes of 0, 0, 2, 2, 0 give
    // two entries, 2 and 0, so a repeated write does not upset the counts and a port that stays
    // idle gives an empty list.
    std::vector<PortWrite> out;
    uint8_t was = kIdle;
    for (const PortWrite& w : fake.PortWrites()) {
      if (w.value != was) out.push_back(w);
      was = w.value;
    }
    return out;
  }
  // The two rows are joined with nothing between them, so a name that runs on from the end of the
  // first row can still be found.
  std::string Notice() const { return fake.TextIn(area::kNeededMults, 1) + fake.TextIn(area::kNeededMults, 2); }
  // Returns the first line that contains the call anywhere in it. An empty result means that no
  // line has it, which also covers a log that was not written.
  std::string LogLineOf(std::string_view call) const {
    for (const std::string& line : CrLfLines(ReadFileOrEmpty("DL1ABC.log"))) {
      if (line.find(call) != std::string::npos) return line;
    }
    return {};
  }
};

TEST_F(VoiceScenario, F1PlaysItsRecordingBetweenThePttDelayAndTheLastSample) {
  fake.At(1000);
  PressExt(key::kF1);
  Wait(6000);
  RunToEnd();
  ASSERT_EQ(fake.VoicePlays().size(), 1u);
  const VoicePlay& play = fake.VoicePlays()[0];
  EXPECT_EQ(play.files, (Files{"voice/F1.wav", Char('D'), Char('L'), Char('1'), Char('A'), Char('B'), Char('C')}));
  EXPECT_FALSE(play.stopped);
  // F1 holds one slot recording and the six characters of DL1ABC: 2,000,000 + 6 * 300,000 =
  // 3,800,000 us, with no gaps between files.
  EXPECT_EQ(play.end_us - play.start_us, 2000'000u + 6 * 300'000u);
  const std::vector<PortWrite> ptt = PttSwitches();
  ASSERT_EQ(ptt.size(), 2u);
  EXPECT_EQ(ptt[0].value, kPtt);
  // PttDelay is in milliseconds, hence the factor 1000 to reach the microseconds of the time
  // stamps.
  EXPECT_EQ(play.start_us - ptt[0].at_us, uint64_t{program.setup.PttDelay} * 1000) << "the PTT delay first";
  EXPECT_EQ(ptt[1].value, kIdle);
  EXPECT_EQ(ptt[1].at_us, play.end_us) << "off once the last sample has been played out";
}

TEST_F(VoiceScenario, TheSendingSignShowsWhileARecordingPlays) {
  // Starting from -1 makes a look that did not run fail the comparison instead of passing by
  // chance.
  int during_fg = -1, after_fg = -1;
  PressExt(key::kF3);
  Wait(1000);
  fake.Do([&] { during_fg = fake.FgAt(60, 22); });
  Wait(3000);
  PressExt(key::kCtrlF11);  // no meaning here; keeps the two looks apart
  fake.Do([&] { after_fg = fake.FgAt(60, 22); });
  RunToEnd();
  EXPECT_EQ(during_fg, 14) << "lit as for CW";
  EXPECT_EQ(after_fg, 3);
}

// Uncut, this message would last 3.8 s after the PTT delay. Esc comes 700 ms after the key, and
// since the script starts at time zero the play has to end at exactly 700,000 us, with PTT
// dropping at the same instant.
TEST_F(VoiceScenario, EscSilencesAtOnceAndDropsPtt) {
  PressExt(key::kF1);
  Wait(700);
  Press(key::kEsc);
  Wait(3000);
  RunToEnd();
  ASSERT_EQ(fake.VoicePlays().size(), 1u);
  const VoicePlay& play = fake.VoicePlays()[0];
  EXPECT_TRUE(play.stopped);
  const std::vector<PortWrite> ptt = PttSwitches();
  ASSERT_EQ(ptt.size(), 2u);
  EXPECT_EQ(play.end_us, 700'000u) << "stopped at the key, not at the end";
  EXPECT_EQ(ptt[1].value, kIdle);
  EXPECT_EQ(ptt[1].at_us, play.end_us);
}

// The TU lasts 2 s, so the call, F2 and the look at the entry line, all within the first second,
// fall inside it. The final wait leaves room for the queued message, which takes another 2.9 s.
TEST_F(VoiceScenario, KeysTypedWhileItPlaysGoToTheEntryLineAndAQueuedMessageFollowsOnThePtt) {
  std::string call_while_playing;
  PressExt(key::kF3);
  Wait(300);
  Type("K1X");
  PressExt(key::kF2);  // queued behind the TU
  Wait(500);
  fake.Do([&] { call_while_playing = fake.TextIn(area::kCallText, 1, 3); });
  Wait(8000);
  RunToEnd();
  EXPECT_EQ(call_while_playing, "K1X");
  ASSERT_EQ(fake.VoicePlays().size(), 2u);
  EXPECT_FALSE(fake.VoicePlays()[0].stopped) << "typing does not cut the message";
  EXPECT_EQ(fake.VoicePlays()[0].files, Files{"voice/F3.wav"});
  EXPECT_EQ(fake.VoicePlays()[1].files, (Files{"voice/F2.wav", Char('0'), Char('0'), Char('1')}));
  EXPECT_EQ(fake.VoicePlays()[1].start_us, fake.VoicePlays()[0].end_us) << "no second PTT delay";
  const std::vector<PortWrite> ptt = PttSwitches();
  ASSERT_EQ(ptt.size(), 2u) << "PTT held from the first message to the end of the second";
  EXPECT_EQ(ptt[1].at_us, fake.VoicePlays()[1].end_us);
}

// One CQ takes 2000 + 6 * 300 = 3800 ms, which lets at least one repeat start before Esc.
TEST_F(VoiceScenario, AutoCqRepeatsMessageTenWithThePause) {
  PressExt(key::kF10);
  Wait(11'000);
  Press(key::kEsc);
  Wait(1000);
  RunToEnd();
  const std::vector<VoicePlay>& plays = fake.VoicePlays();
  ASSERT_GE(plays.size(), 2u);
  // AutoCqPause counts tenths of a second, so one unit is 100,000 us.
  const uint64_t pause = uint64_t{program.keyer.AutoCqPause} * 100'000;
  for (size_t i = 1; i < plays.size(); ++i) {
    EXPECT_EQ(plays[i].files, plays[0].files);
    // The gap includes a fresh PTT delay because each repeat keys PTT anew, unlike a queued
    // message. Only the last play can be cut by Esc, and its end is not used here.
    EXPECT_EQ(plays[i].start_us - plays[i - 1].end_us, pause + uint64_t{program.setup.PttDelay} * 1000) << i;
  }
  EXPECT_EQ(fake.PortWrites().back().value, kIdle);
}

// Ins speaks the number before the contact is logged, and the 5 and + then complete the contact
// with a second play. The log must carry the same 001 that was spoken, not the next number.
TEST_F(VoiceScenario, TheNumberSpokenIsTheNumberLogged) {
  Type("K1X");
  PressExt(key::kIns);
  Wait(4000);
  Type("5");
  Press('+');
  Wait(4000);
  RunToEnd();
  ASSERT_EQ(fake.VoicePlays().size(), 2u);
  EXPECT_EQ(fake.VoicePlays()[0].files,
            (Files{Char('K'), Char('1'), Char('X'), "voice/INS.wav", Char('0'), Char('0'), Char('1')}));
  const std::string line = LogLineOf("K1X");
  ASSERT_FALSE(line.empty()) << ReadFileOrEmpty("DL1ABC.log");
  // The blanks around 001 keep it from matching inside a longer field.
  EXPECT_NE(line.find(" 001 "), std::string::npos) << line;
}

struct NoticeCase {
  const char* name;
  const char* typed;
  uint8_t key;
  const char* device_error;  // empty: the device plays
  const char* named;         // what the notice names
};
// GoogleTest finds this by argument lookup, so it has to stay in the namespace of the type.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const NoticeCase& c, std::ostream* os) { *os << c.name; }

class VoiceNotice : public VoiceScenario, public ::testing::WithParamInterface<NoticeCase> {};

// A message is played whole or not at all. For K1Q the recordings of K and 1 exist, yet the
// missing Q stops the message before PTT or the first file.
TEST_P(VoiceNotice, WhatCannotBePlayedIsANoticeAndNothingIsKeyed) {
  const NoticeCase& c = GetParam();
  if (*c.device_error != '\0') fake.FailVoiceDevice(c.device_error);
  Type(c.typed);
  PressExt(c.key);
  Wait(1000);
  RunToEnd();
  EXPECT_TRUE(fake.VoicePlays().empty());
  EXPECT_NE(Notice().find(c.named), std::string::npos) << Notice();
  EXPECT_TRUE(PttSwitches().empty()) << "PTT never came on";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VoiceNotice,
    ::testing::Values(NoticeCase{"SlotRecording", "", key::kF6, "", "voice/F6.wav"},
                      NoticeCase{"Character", "K1Q", key::kF5, "", "voice/chars/Q.wav"},
                      NoticeCase{"Device", "", key::kF1, "voice device plughw:9 cannot be opened: No such device",
                                 "plughw:9"}));

// The same keys are run with the setting off and on; plays is 0 or 2, the two being the Ins answer
// and the TU.
struct EnterCase {
  const char* name;
  bool enter_sends;
  size_t plays;
};
void PrintTo(const EnterCase& c, std::ostream* os) { *os << c.name; }

class VoiceEnter : public VoiceScenario, public ::testing::WithParamInterface<EnterCase> {};

// ZOTA: Enter on a call answers with Ins, Enter on both fields sends TU and logs.
TEST_P(VoiceEnter, EnterLogsAndSendsOnlyWhenTheSettingAsks) {
  const EnterCase& c = GetParam();
  // Replaces the fixture's own EnableVoice call, so it has to come before the run.
  fake.EnableVoice(c.enter_sends);
  program.keyer.EnterStyle = kZota;
  program.keyer.CqMode = true;
  Type("K1X");
  Press(key::kEnter);
  Wait(4000);
  Type("5");
  Press(key::kEnter);
  Wait(4000);
  RunToEnd();
  EXPECT_FALSE(LogLineOf("K1X").empty()) << "logged either way";
  EXPECT_EQ(fake.VoicePlays().size(), c.plays);
  if (c.plays == 0) {
    EXPECT_TRUE(PttSwitches().empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Styles, VoiceEnter,
                         ::testing::Values(EnterCase{"MovesAndLogs", false, 0}, EnterCase{"Sends", true, 2}));

TEST_F(VoiceScenario, TheRadiosCatPttKeysWhenTheSettingsAskForIt) {
  // Moves PTT from the keying port to the radio. Its switches are recorded as pairs of time in
  // microseconds and on or off, and they must keep the same delay and end as on the port.
  fake.RigKeysPtt();
  PressExt(key::kF3);
  Wait(4000);
  RunToEnd();
  ASSERT_EQ(fake.VoicePlays().size(), 1u);
  const VoicePlay& play = fake.VoicePlays()[0];
  const auto& ptt = fake.RigPtt();
  ASSERT_EQ(ptt.size(), 2u);
  EXPECT_TRUE(ptt[0].second);
  EXPECT_EQ(play.start_us - ptt[0].first, uint64_t{program.setup.PttDelay} * 1000);
  EXPECT_FALSE(ptt[1].second);
  EXPECT_EQ(ptt[1].first, play.end_us);
  EXPECT_TRUE(PttSwitches().empty()) << "the port's PTT line stays idle";
}

}  // namespace
}  // namespace kolvarn::testing
