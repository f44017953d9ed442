// The Morse sender on the fake platform: element timing in virtual time, the
// macros and speed marks, the keyboard while sending, and the keying port.
#include <gtest/gtest.h>

#include "core/key_tables.h"
#include "core/dispatch.h"
#include "core/entry_line.h"
#include "fake_platform.h"
#include "keyer/morse.h"
#include "keyer/cw_keyer.h"
#include "keyer/sender.h"
#include "keying_trace.h"
#include "platform/keys.h"
#include "scenario.h"

namespace kolvarn::testing {
namespace {

constexpr uint64_t kDot14 = 37'000;  // step 14

// A fresh program keying COM1 on its own fake platform, for one case of a table.
struct KeyedOnCom1 {
  KeyedOnCom1() {
    BuildMorseTable(program.morse);
    program.setup.CwPort = 1;
    SetUpKeyerPort(program);
  }
  FakePlatform fake;
  Program program{fake.platform()};
};

class SenderTest : public ::testing::Test {
 protected:
  SenderTest() : p(fake.platform()) {
    BuildMorseTable(p.morse);
    p.setup.OwnCall = "N1A";
    p.setup.SentNumber = "001";
  }
  void OpenPort(int choice) {
    p.setup.CwPort = static_cast<uint8_t>(choice);
    SetUpKeyerPort(p);
  }
  void Send(std::string_view text) { SendTypingAhead(p, text); }

  FakePlatform fake;
  Program p;
};

TEST_F(SenderTest, ElementsAndGapsFollowTheDotTime) {
  struct Case {
    std::string_view text;
    std::string_view trace;
  };
  const Case cases[] = {
      {"E", "=...|"},
      {"T", "===...|"},
      {"A", "=.===...|"},
      {"EE", "=...=...|"},
      {"E E", "=.....=...|"},   // a blank adds 2 to the gap of 3
      {"EeE", "=...=...|"},     // lower case is skipped without delay
      {"E%&'(),.E", "=...=...|"},
      {"E:E", "=.....=...|"},   // no Morse form, but the 2 dots of the character end
      {"\"", "=.=.=.===.=...|"},
      {"?", "=.=.===.===.=.=...|"},
  };
  for (const Case& c : cases) {
    KeyedOnCom1 k;
    FakePlatform& f = k.fake;
    Program& q = k.program;
    SendTypingAhead(q, c.text);
    EXPECT_EQ(KeyTrace(f, kDot14), c.trace) << c.text;
  }
}

TEST_F(SenderTest, PttLeadsTheFirstElementByThePttDelay) {
  OpenPort(1);
  p.setup.PttDelay = 40;
  Send("E");
  const auto& w = fake.PortWrites();
  ASSERT_GE(w.size(), 4u);
  EXPECT_EQ(w[0].value, 0);  // idle at set-up
  EXPECT_EQ(w[1].value, 2);  // PTT on
  EXPECT_EQ(w[2].value, 3);
  EXPECT_EQ(w[2].at_us - w[1].at_us, 40'000u);
  EXPECT_EQ(w.back().value, 0);
}

// The main thread runs at real time only while it times the keying (keys are
// echoed sooner without it): every write of a message, from PTT on to PTT off,
// and of a keyboard-sender character is timed, nothing after it.
TEST_F(SenderTest, OnlyTheKeyingIsTimingCritical) {
  OpenPort(1);
  const size_t idle_writes = fake.PortWrites().size();
  Send("TEST");
  const auto& w = fake.PortWrites();
  ASSERT_GT(w.size(), idle_writes + 2);
  for (size_t i = idle_writes; i + 1 < w.size(); ++i) EXPECT_TRUE(w[i].timing_critical) << "write " << i;
  EXPECT_FALSE(fake.TimingCritical()) << "off once the message has ended";
  SendKeyboardCharacter(p, 'E');
  EXPECT_TRUE(fake.PortWrites().back().timing_critical);
  EXPECT_FALSE(fake.TimingCritical());
}

TEST_F(SenderTest, MacrosExpandToOwnCallNumberAndCall) {
  struct Case {
    std::string_view text;
    std::string_view call, rcvd, sent, last_call, last_sent;
    char zero, one, nine;
    std::string_view decoded;
  };
  const Case cases[] = {
      {"TU $", "", "", "001", "", "", 'T', '1', '9', "TU N1A"},
      {"#", "K1X", "", "009", "", "", 'T', '1', '9', "TT9"},
      {"#", "K1X", "", "009", "", "", 'T', '1', 'N', "TTN"},
      {"#", "", "12", "101", "", "", 'O', 'A', '9', "AOA"},
      {"#", "K1X", "", "090", "", "", '0', '1', '9', "090"},
      // After a QSO both fields are empty: the last QSO's number and call go out.
      {"@ #", "", "", "018", "UA3AAA", "017", 'T', '1', '9', "UA3AAA T17"},
      {"@ 5NN #", "SP1X", "", "018", "UA3AAA", "017", 'T', '1', '9', "SP1X 5NN T18"},
  };
  for (const Case& c : cases) {
    KeyedOnCom1 k;
    FakePlatform& f = k.fake;
    Program& q = k.program;
    q.setup.OwnCall = "N1A";
    q.entry.Call = c.call;
    q.entry.Rcvd = c.rcvd;
    q.setup.SentNumber = c.sent;
    q.op.LastCall = c.last_call;
    q.op.LastSent = c.last_sent;
    q.setup.SendZeroAs = c.zero;
    q.setup.SendOneAs = c.one;
    q.setup.SendNineAs = c.nine;
    SendMessage(q, c.text, {});
    EXPECT_EQ(DecodeMorse(f, kDot14), c.decoded) << c.text;
  }
}

// The trace is what a test of several PCs reads as the record of what went
// out: every keyed character, a line per message, and nothing after Esc.
TEST_F(SenderTest, TheTraceHoldsWhatWentOutAMessageALine) {
  struct Case {
    std::vector<std::string_view> messages;
    int64_t esc_at_ms;  // -1: no Esc
    std::string_view trace;
  };
  const Case cases[] = {
      {{"TU $", "5NN #"}, -1, "TU N1A\n5NN 017\n"},
      {{"TEST"}, 60, "T\n"},  // Esc during the T's dash
  };
  for (const Case& c : cases) {
    TempDir dir;
    KeyedOnCom1 k;
    Program& q = k.program;
    q.setup.OwnCall = "N1A";
    q.entry.Call = "K1X";
    q.setup.SentNumber = "017";
    q.setup.SendZeroAs = '0';
    q.sender.TraceFile = "keyed.txt";
    if (c.esc_at_ms >= 0) {
      k.fake.At(static_cast<uint64_t>(c.esc_at_ms));
      k.fake.Press(key::kEsc);
    }
    for (std::string_view m : c.messages) SendTypingAhead(q, m);
    EXPECT_EQ(ReadFileOrEmpty("keyed.txt"), c.trace) << c.messages[0];
  }
  TempDir dir;
  Send("TEST");
  EXPECT_FALSE(FileExists("keyed.txt")) << "no trace unless one is asked for";
}

TEST_F(SenderTest, SpeedMarksAndHalfBaud) {
  struct Case {
    int step;
    bool half_baud;
    std::string_view text;
    std::vector<uint64_t> key_down_ms;
  };
  const Case cases[] = {
      {14, false, "+E", {25}},      // step 8
      {14, false, "-E", {68}},      // step 20
      {3, false, "+E", {18}},       // not beyond step 1
      {19, false, "-E", {96}},      // not beyond step 22
      {14, false, "+E E", {25, 37}},  // a blank restores the operator's step
      {14, false, "E +E", {37, 25}},  // ... unless a speed mark follows it
      {14, false, "++E", {19}},  // 14 -> 8 -> 2
      // The own call ("T") goes at the operator's speed, the words after a blank faster.
      {14, true, "E $ E", {37, 111, 25}},
      {6, true, "E $ E", {23, 69, 23}},  // at step 6 or below nothing changes
  };
  for (const Case& c : cases) {
    KeyedOnCom1 k;
    FakePlatform& f = k.fake;
    Program& q = k.program;
    q.setup.OwnCall = "T";
    q.setup.SpeedIndex = static_cast<uint8_t>(c.step);
    q.keyer.HalfBaud = c.half_baud;
    SendMessage(q, c.text, {});
    EXPECT_EQ(KeyDownMs(f), c.key_down_ms) << c.text << " at step " << c.step;
  }
}

// The word gap is 3 dots of the character's step plus 2 of the operator's,
// whatever the in-message speed was.
TEST_F(SenderTest, BlankAddsTwoDotsAtTheOperatorsStep) {
  struct Case {
    std::string_view text;
    bool half_baud;
    std::vector<uint64_t> key_down_at_ms;
  };
  const Case cases[] = {
      {"E E", false, {25, 25 + 4 * 37 + 2 * 37}},
      {"+E E", false, {25, 25 + 4 * 25 + 2 * 37}},   // E at step 8, the blank at 14
      {"-E E", false, {25, 25 + 4 * 68 + 2 * 37}},   // E at step 20
      {"E E", true, {25, 25 + 4 * 37 + 2 * 37}},     // half-baud: the blank still at 14
      {"E +E", false, {25, 25 + 4 * 37 + 2 * 37}},   // a mark after the blank: the gap is not affected
  };
  for (const Case& c : cases) {
    KeyedOnCom1 k;
    FakePlatform& f = k.fake;
    Program& q = k.program;
    q.keyer.HalfBaud = c.half_baud;
    SendMessage(q, c.text, {});
    std::vector<uint64_t> downs;
    for (const PortWrite& w : f.PortWrites()) {
      if (w.value == 3) downs.push_back(w.at_us / 1000);
    }
    EXPECT_EQ(downs, c.key_down_at_ms) << c.text;
  }
}

TEST_F(SenderTest, HalfBaudMessageSendsCallAtOperatorSpeedAndWordsFaster) {
  OpenPort(1);
  p.keyer.HalfBaud = true;
  p.setup.OwnCall = "E";
  Send("TU $ TEST");
  // T U | E (own call) | T E S T at step 8 (25 ms dots).
  EXPECT_EQ(KeyDownMs(fake),
            (std::vector<uint64_t>{111, 37, 37, 111, 37, 75, 25, 25, 25, 25, 75}));
}

TEST_F(SenderTest, NonePortStillTimesTheMessageWithSidetone) {
  OpenPort(7);
  Send("A");
  EXPECT_TRUE(fake.PortWrites().empty());
  const std::vector<ToneEvent> expected = {
      {25'000, 588}, {62'000, 0}, {99'000, 588}, {210'000, 0}};
  ASSERT_EQ(fake.Tones().size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(fake.Tones()[i].at_us, expected[i].at_us) << i;
    EXPECT_EQ(fake.Tones()[i].hz, expected[i].hz) << i;
  }
  EXPECT_EQ(fake.NowUs(), 25'000u + 8 * kDot14);  // dot, gap, dash, 3-dot character end
}

TEST_F(SenderTest, SidetoneOffKeysWithoutTone) {
  OpenPort(1);
  p.keyer.SidetoneOn = false;
  Send("E");
  EXPECT_TRUE(fake.Tones().empty());
  EXPECT_EQ(KeyTrace(fake, kDot14), "=...|");
}

TEST_F(SenderTest, NothingIsSentOutsideCwOperatingOrForAnEmptyText) {
  OpenPort(1);
  const size_t setup_writes = fake.PortWrites().size();
  p.setup.Mode = kSsb;
  Send("E");
  p.setup.Mode = kCw;
  p.setup.LoggingMode = kWritelog;
  Send("E");
  p.setup.LoggingMode = kOperating;
  Send("");
  EXPECT_EQ(fake.PortWrites().size(), setup_writes);
  EXPECT_EQ(fake.NowUs(), 0u);
}

TEST_F(SenderTest, EscDuringADashSilencesAtOnceAndEndsAfterTheDashAndItsGap) {
  OpenPort(1);
  // T starts at 25 ms and its dash ends at 136 ms.
  fake.At(60);
  fake.Press(key::kEsc);
  Send("TEST");
  const auto& tones = fake.Tones();
  ASSERT_GE(tones.size(), 2u);
  EXPECT_EQ(tones[0].hz, 588u);
  EXPECT_EQ(tones[1].hz, 0u);
  EXPECT_GE(tones[1].at_us, 60'000u);
  EXPECT_LE(tones[1].at_us, 70'000u);
  for (size_t i = 2; i < tones.size(); ++i) EXPECT_EQ(tones[i].hz, 0u);
  EXPECT_EQ(KeyTrace(fake, kDot14), "===.|");
  EXPECT_EQ(fake.PortWrites().back().at_us, 25'000u + 4 * kDot14);
  EXPECT_TRUE(p.keyer.StopSending);
}

TEST_F(SenderTest, CtrlSWhileSendingSilencesAtOnceAndKeyingGoesOn) {
  OpenPort(1);
  fake.At(60);  // inside T's dash (25..136 ms)
  fake.Press(key::kCtrlS);
  Send("TE");
  EXPECT_FALSE(p.keyer.SidetoneOn);
  const auto& tones = fake.Tones();
  ASSERT_EQ(tones.size(), 2u) << "E sounds no more";
  EXPECT_EQ(tones[1].hz, 0u);
  EXPECT_GE(tones[1].at_us, 60'000u);
  EXPECT_LE(tones[1].at_us, 70'000u);
  EXPECT_EQ(DecodeMorse(fake, kDot14), "TE") << "the key line is not affected";
}

TEST_F(SenderTest, FunctionKeyQueuedWhileSendingKeepsPttOn) {
  OpenPort(1);
  fake.At(60);
  fake.PressExt(key::kF2);
  Send("TE");
  EXPECT_EQ(p.keyer.PendingCommand, 2);
  EXPECT_EQ(fake.PortWrites().back().value, 2);  // PTT still on for the next message
  EXPECT_EQ(DecodeMorse(fake, kDot14), "TE");    // the message was not cut short
}

TEST_F(SenderTest, InsQueuesTheStationAndNumberMessage) {
  OpenPort(1);
  fake.At(60);
  fake.PressExt(key::kIns);
  Send("E");
  EXPECT_EQ(p.keyer.PendingCommand, 15);
}

TEST_F(SenderTest, SpeedKeyWhileSendingTakesEffectAtTheNextDot) {
  OpenPort(1);
  fake.At(70);
  fake.PressExt(key::kUp);  // during the second dot time of T's dash (25..136 ms)
  Send("TE");
  EXPECT_EQ(p.setup.SpeedIndex, 13);
  // The dot time under way runs out at step 14; the third is at step 13, and so is E.
  EXPECT_EQ(KeyDownMs(fake), (std::vector<uint64_t>{37 + 37 + 34, 34}));
}

TEST_F(SenderTest, KeysAreLeftWaitingWithoutTypeAhead) {
  OpenPort(1);
  fake.At(30);
  fake.Press(key::kEsc);
  SendMessage(p, "TE", {});
  EXPECT_EQ(DecodeMorse(fake, kDot14), "TE");
  EXPECT_EQ(fake.PendingKeys(), 1u);
}

TEST_F(SenderTest, ModeCuesSetCountsFromTestAndDe) {
  OpenPort(7);
  p.entry.EnterCount = 3;
  Send("DE $");
  EXPECT_EQ(p.entry.EnterCount, 1);
  Send("TEST DE $");  // TEST wins: a CQ
  EXPECT_EQ(p.entry.EnterCount, 0);
  p.entry.Call = "K1X";
  p.entry.EnterCount = 2;
  Send("TEST");
  EXPECT_EQ(p.entry.EnterCount, 2);  // with a call typed the count stays
}

TEST_F(SenderTest, PortValuesByChoice) {
  struct Case {
    int choice;
    uint8_t read;
    std::vector<uint8_t> writes;  // set-up, then one "E": PTT, down, up, idle
  };
  const Case cases[] = {
      {1, 0x00, {0, 2, 3, 2, 0}},
      {4, 0xFF, {0, 2, 3, 2, 0}},
      {5, 0xA7, {0xA8, 0xAD, 0xA5, 0xAD, 0xA8}},  // upper control bits kept
      {6, 0x04, {8, 13, 5, 13, 8}},
      {7, 0x00, {}},
  };
  for (const Case& c : cases) {
    FakePlatform f;
    Program q(f.platform());
    BuildMorseTable(q.morse);
    f.SetPortReadValue(c.choice, c.read);
    q.setup.CwPort = static_cast<uint8_t>(c.choice);
    SetUpKeyerPort(q);
    SendMessage(q, "E", {});
    std::vector<uint8_t> values;
    for (const PortWrite& w : f.PortWrites()) {
      values.push_back(w.value);
      EXPECT_EQ(w.port, c.choice);
    }
    EXPECT_EQ(values, c.writes) << "choice " << c.choice;
  }
}

TEST_F(SenderTest, PortThatCannotBeOpenedIsReportedAndKeyingRunsAsNone) {
  fake.FailPort(2, "/dev/ttyUSB7: Permission denied (is the user in the dialout group?)");
  fake.Press(' ');
  OpenPort(2);
  std::string notice;
  for (int y = 9; y <= 16; ++y) notice += fake.Row(y) + "\n";
  EXPECT_NE(notice.find("COM2"), std::string::npos) << notice;
  EXPECT_NE(notice.find("/dev/ttyUSB7: Permission denied"), std::string::npos) << notice;
  EXPECT_EQ(fake.PendingKeys(), 0u);
  Send("E");
  EXPECT_TRUE(fake.PortWrites().empty());
  EXPECT_EQ(fake.Tones().front().hz, 540u);  // the notice's error tone
  EXPECT_EQ(fake.Tones().back().hz, 0u);
  size_t sidetones = 0;
  for (const ToneEvent& t : fake.Tones()) sidetones += t.hz == 588;
  EXPECT_EQ(sidetones, 1u);
}

TEST_F(SenderTest, PttOffLeavesTheLineIdleAndTheToneOff) {
  OpenPort(1);
  KeyDown(p);
  p.platform.speaker.ToneOn(588);
  p.sender.ToneOn = true;
  PttOff(p);
  EXPECT_EQ(fake.PortWrites().back().value, 0);
  EXPECT_EQ(fake.Tones().back().hz, 0u);
}

TEST_F(SenderTest, KeyboardCharacterUsesOneWaitPerElementAndNoPolling) {
  OpenPort(1);
  fake.Press(key::kEsc);  // must stay unread
  SendKeyboardCharacter(p, 'A');
  SendKeyboardCharacter(p, '[');  // beyond Z: no sound, no time
  SendKeyboardCharacter(p, 'E');
  EXPECT_EQ(KeyTrace(fake, kDot14), "=.===...=");  // PTT stays on: no write after E
  EXPECT_EQ(fake.NowUs(), 12 * kDot14);             // E ends with its 1 + 2 dots
  EXPECT_EQ(fake.PendingKeys(), 1u);
}

}  // namespace
}  // namespace kolvarn::testing
