// Every sending key end to end: the real main loop on the fake platform, keys
// in, Morse on the keying line and QSOs in the log out.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "keying_trace.h"
#include "logfile/log_format.h"
#include "logfile/text_columns.h"
#include "platform/keys.h"
#include "scenario.h"
#include "screen/layout.h"

namespace kolvarn::testing {
namespace {

constexpr uint64_t kDot14 = 37'000;

// Short, distinct messages so the decoded line tells which one went out.
constexpr std::string_view kTexts =
    "F1:  CQ\r\nF2:  R #\r\nF3:  TU\r\nF4:  $\r\nF5:  @\r\nF6:  CL?\r\nF7:  NR?\r\n"
    "F8:  B4\r\nF9:  CQ TEST\r\nF10: TEST\r\n + : TU $\r\n - : TU #\r\n \\ : ?\r\n"
    " ~ : AGN\r\n";

class KeyerScenario : public Scenario {
 protected:
  KeyerScenario() { WriteFileBytes("Texts.lst", kTexts); }
  void Key(uint8_t scan) { PressExt(scan); }
  void Wait(unsigned ms) { fake.Pause(ms); }
  std::string Sent() { return DecodeMorse(fake, kDot14); }
  size_t LoggedQsos(std::string_view call) {
    size_t n = 0;
    for (const std::string& line : CrLfLines(ReadFileOrEmpty("DL1ABC.log"))) {
      n += line.find(call) != std::string::npos;
    }
    return n;
  }
  void RunToEnd() { EXPECT_EQ(RunOperating().code, kScriptEndedCode) << fake.ScreenDump(); }
  std::string CallField() { return fake.TextIn(area::kCallText, 1, 12); }
};

struct KeyCase {
  std::string_view name;
  std::string_view typed_first;  // plain keys before the sending key
  bool extended;
  uint8_t code;
  std::string_view sent;
  size_t logged;  // QSOs with K1X in the log afterwards
};
// gtest shows a case by its name instead of its bytes.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class SendingKey : public KeyerScenario, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(SendingKey, SendsItsMessage) {
  const KeyCase& c = GetParam();
  Type(c.typed_first);
  if (c.extended) {
    PressExt(c.code);
  } else {
    Press(c.code);
  }
  Wait(20'000);
  RunToEnd();
  EXPECT_EQ(Sent(), c.sent);
  EXPECT_EQ(LoggedQsos("K1X"), c.logged);
  EXPECT_EQ(fake.PortWrites().back().value, 0);  // the line is left idle
}

INSTANTIATE_TEST_SUITE_P(
    AllKeys, SendingKey,
    ::testing::Values(
        KeyCase{"F1", "", true, key::kF1, "CQ", 0},
        KeyCase{"F2", "", true, key::kF2, "R TT1", 0},  // "0" goes as T by default
        KeyCase{"F3", "", true, key::kF3, "TU", 0},
        KeyCase{"F4", "", true, key::kF4, "DL1ABC", 0},
        KeyCase{"F5", "K1X", true, key::kF5, "K1X", 0},
        KeyCase{"F6", "", true, key::kF6, "CL?", 0},
        KeyCase{"F7", "", true, key::kF7, "NR?", 0},
        KeyCase{"F8", "", true, key::kF8, "B4", 0},
        KeyCase{"F9", "", true, key::kF9, "CQ TEST", 0},
        KeyCase{"Ins", "K1X", true, key::kIns, "K1X R TT1", 0},
        KeyCase{"Backslash", "", false, '\\', "?", 0},
        KeyCase{"Bar", "", false, '|', "?", 0},
        KeyCase{"Tilde", "", false, '~', "AGN", 0},
        KeyCase{"Grave", "", false, '`', "AGN", 0},
        KeyCase{"Quote", "", false, '"', "\"", 0},
        KeyCase{"Apostrophe", "", false, '\'', "\"", 0},  // sends the double quote too
        KeyCase{"PlusForeignCallOnly", "K1X", false, '+', "TU DL1ABC", 0},
        KeyCase{"PlusComplete", "K1X 5", false, '+', "TU DL1ABC", 1},
        KeyCase{"Equals", "K1X 5", false, '=', "TU DL1ABC", 1},
        KeyCase{"MinusComplete", "K1X 5", false, '-', "TU TT1", 1},
        KeyCase{"Underscore", "K1X 5", false, '_', "TU TT1", 1}),
    [](const ::testing::TestParamInfo<KeyCase>& param_info) { return std::string(param_info.param.name); });

TEST_F(KeyerScenario, ZotaCqContactRunsOnEnter) {
  Key(key::kCtrlIns);  // ZOTA
  Key(key::kF1);       // CQ mode, calls CQ
  Wait(5000);
  Press(key::kEnter);  // empty line in CQ: CQ again
  Wait(5000);
  Type("K1X");
  Press(key::kEnter);  // the call and the exchange
  Wait(5000);
  Type("5");
  Press(key::kEnter);  // TU and the own call, then logged
  Wait(5000);
  RunToEnd();
  EXPECT_EQ(Sent(), "CQ CQ K1X R TT1 TU DL1ABC");
  EXPECT_EQ(LoggedQsos("K1X"), 1u);
  EXPECT_TRUE(program.keyer.CqMode);
}

TEST_F(KeyerScenario, ZotaCqDupeAnswerIsSentAgainAndNotCounted) {
  Key(key::kCtrlIns);
  Key(key::kF1);
  Wait(3000);
  Type("K1X 5");
  Press(key::kEnter);  // message 15 takes 3.4 s; an Enter before its end would be queued
  Wait(5000);
  Press(key::kEnter);  // logged: K1X is worked now
  Wait(5000);
  Type("K1X");
  Press(key::kEnter);
  Wait(3000);
  Key(key::kF12);      // back to the call field, nothing else
  Press(key::kEnter);
  Wait(3000);
  RunToEnd();
  EXPECT_EQ(Sent(), "CQ K1X R TT1 TU DL1ABC B4 B4");
  EXPECT_EQ(program.entry.EnterCount, 0);
}

TEST_F(KeyerScenario, ZotaSearchAndPounceSendsOwnCallThenNumberAndLogs) {
  Key(key::kCtrlIns);  // ZOTA, search and pounce
  Type("K1X 5");       // both fields, EnterCount 0
  Press(key::kEnter);  // own call, not logged
  Wait(5000);
  Press(key::kEnter);  // the number, logged
  Wait(5000);
  Type("K2Y");
  Press(key::kEnter);  // call only: own call, on to the received field
  Wait(5000);
  Type("7");
  Press(key::kEnter);
  Wait(5000);
  RunToEnd();
  EXPECT_EQ(Sent(), "DL1ABC R TT1 DL1ABC R TT2");
  EXPECT_EQ(LoggedQsos("K1X"), 1u);
  EXPECT_EQ(LoggedQsos("K2Y"), 1u);
  EXPECT_FALSE(program.keyer.CqMode);
}

TEST_F(KeyerScenario, BrikLogsOnTheFirstEnterWithoutSending) {
  Type("K1X");
  Press(key::kEnter);  // moves to the received field
  Type("5");
  Press(key::kEnter);
  Wait(1000);
  RunToEnd();
  EXPECT_EQ(Sent(), "");
  EXPECT_EQ(LoggedQsos("K1X"), 1u);
}

TEST_F(KeyerScenario, SsbEnterMovesAndLogsInBothStyles) {
  program.keyer.EnterStyle = kZota;
  program.setup.Mode = kSsb;
  Type("K1X");
  Press(key::kEnter);
  Type("5");
  Press(key::kEnter);
  Key(key::kF1);  // no sending in SSB
  Wait(1000);
  RunToEnd();
  EXPECT_EQ(LoggedQsos("K1X"), 1u);
  ASSERT_FALSE(fake.PortWrites().empty());
  for (const PortWrite& w : fake.PortWrites()) EXPECT_EQ(w.value, 0);  // never PTT, never keyed
}

TEST_F(KeyerScenario, QueuedFunctionKeyFollowsWithPttHeld) {
  Key(key::kF9);  // "CQ TEST" takes over a second
  Wait(200);
  Key(key::kF3);
  Wait(5000);
  RunToEnd();
  EXPECT_EQ(Sent(), "CQ TEST TU");
  const auto& w = fake.PortWrites();
  size_t last_down = 0;
  for (size_t i = 0; i < w.size(); ++i) {
    if (w[i].value == 3) last_down = i;
  }
  ASSERT_GT(last_down, 0u);
  for (size_t i = 1; i < last_down; ++i) EXPECT_NE(w[i].value, 0) << i;  // PTT held throughout
  EXPECT_EQ(w.back().value, 0);
}

// The QSO a key logs is the entry line as it stood at the key: what is typed
// while its TU goes out is the next caller, and lands in the next entry line.
struct TuCase {
  std::string_view name;
  bool zota;                // ZOTA, CQ mode: K1X and Enter (its exchange) first
  std::string_view before;  // typed before the logging key
  uint8_t logging_key;
  std::string_view during;  // typed 100 ms into the TU
  std::string_view call, rcvd;  // the logged QSO's columns
};
void PrintTo(const TuCase& c, std::ostream* os) { *os << c.name; }

class TypingDuringTheTu : public KeyerScenario, public ::testing::WithParamInterface<TuCase> {
 protected:
  TypingDuringTheTu() { CopyDataFile("DXCC.lst"); }
};

TEST_P(TypingDuringTheTu, StartsTheNextEntryLine) {
  const TuCase& c = GetParam();
  if (c.zota) {
    Key(key::kCtrlIns);
    Key(key::kF1);
    Wait(3000);
    Type("K1X");
    Press(key::kEnter);
    Wait(5000);
  }
  Type(c.before);
  Press(c.logging_key);
  Wait(100);
  Type(c.during);
  Wait(5000);
  RunToEnd();
  std::string logged;
  for (const std::string& line : CrLfLines(ReadFileOrEmpty("DL1ABC.log"))) {
    if (line.size() == qso_line::kLength) logged = line;
  }
  EXPECT_EQ(ColumnView(logged, qso_line::kCall), c.call);
  EXPECT_EQ(ColumnView(logged, qso_line::kRcvd), c.rcvd);
  EXPECT_EQ(CallField().substr(0, c.during.size() + 1), std::string(c.during) + " ");
}

INSTANTIATE_TEST_SUITE_P(
    LoggingKeys, TypingDuringTheTu,
    ::testing::Values(
        // A lone call is completed from its own prediction.
        TuCase{"PlusOnALoneCall", false, "UA9ABC", '+', "RW1X", "UA9ABC      ", "CB  "},
        TuCase{"Plus", false, "YO3ABC\t15", '+', "I2ABC", "YO3ABC      ", "015 "},
        TuCase{"Minus", false, "K1X 5", '-', "K2Y", "K1X         ", "005 "},
        TuCase{"ZotaEnter", true, "5", key::kEnter, "K2Y", "K1X         ", "005 "}),
    [](const ::testing::TestParamInfo<TuCase>& i) { return std::string(i.param.name); });

// Esc during the TU of "+" keeps the QSO open, as it stood at the key, and
// says so until the next key.
class EscDuringTheTu : public KeyerScenario {
 protected:
  void StopTheTu() {
    Type("K1X 5");
    Press('+');
    Wait(100);
    Type("K2Y");  // the next caller: goes with the stopped TU
    Wait(100);
    Press(key::kEsc);
    Wait(3000);
  }
  std::string Notice() { return fake.TextAt(44, 21, 10); }
};

TEST_F(EscDuringTheTu, LogsNothingAndSaysSo) {
  StopTheTu();
  RunToEnd();
  EXPECT_EQ(Sent(), "T");
  EXPECT_EQ(LoggedQsos("K1X"), 0u);
  EXPECT_EQ(Notice(), "not logged");
  EXPECT_EQ(CallField().substr(0, 4), "K1X ");
  EXPECT_EQ(fake.TextAt(38, 21, 2), "5 ");
}

TEST_F(EscDuringTheTu, TheNoticeGoesAtTheNextKey) {
  StopTheTu();
  Key(key::kEnd);
  Wait(100);
  RunToEnd();
  EXPECT_EQ(Notice(), std::string(10, ' '));
}

// Esc stops what is queued behind the message too: no message follows, no
// TU, and the QSO is not logged.
struct QueuedCase {
  std::string_view name;
  std::string_view typed;  // typed during the message
  uint8_t scan;            // or this extended key
};
void PrintTo(const QueuedCase& c, std::ostream* os) { *os << c.name; }

class EscWithAKeyQueued : public KeyerScenario, public ::testing::WithParamInterface<QueuedCase> {};

TEST_P(EscWithAKeyQueued, SendsNothingMore) {
  const QueuedCase& c = GetParam();
  Type("K1X 5");
  Key(key::kF9);  // C starts at 25 ms: dash, dot, dash (247..358 ms), dot
  Wait(100);
  if (c.typed.empty()) {
    Key(c.scan);
  } else {
    Type(c.typed);
  }
  fake.At(300);
  Press(key::kEsc);
  Wait(8000);
  RunToEnd();
  EXPECT_EQ(Sent(), "K");
  EXPECT_EQ(LoggedQsos("K1X"), 0u);
  ASSERT_FALSE(fake.Tones().empty());
  EXPECT_LE(fake.Tones().back().at_us, 358'000u) << "no tone after the dash Esc cut";
  EXPECT_EQ(fake.PortWrites().back().value, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Queued, EscWithAKeyQueued,
    ::testing::Values(QueuedCase{"TuAndLog", "+", 0}, QueuedCase{"Minus", "-", 0},
                      QueuedCase{"F2", "", key::kF2}, QueuedCase{"Ins", "", key::kIns},
                      QueuedCase{"Paste", "AGN, PSE AGN", 0}),
    [](const ::testing::TestParamInfo<QueuedCase>& i) { return std::string(i.param.name); });

// The CW is shown as it goes out, on the frame line under the entry line,
// and the line is plain again once nothing sends.
class KeyedTextScenario : public KeyerScenario {
 protected:
  std::string FrameLine() { return fake.TextAt(3, 22, 51); }
  static std::string Plain() { return std::string(51, '\xC4'); }
  // The frame line with text on it from column 4.
  static std::string With(std::string_view text) {
    std::string line = Plain();
    line.replace(1, text.size(), text);
    return line;
  }
};

TEST_F(KeyedTextScenario, AMessageShowsAsItIsKeyed) {
  Type("K1X");
  Key(key::kF5);  // "@": the call field
  Wait(500);      // K and 1 have started by then (K ends near 0.5 s)
  Key(key::kRight);
  std::string while_sending;
  fake.Do([&] { while_sending = FrameLine(); });
  Wait(3000);
  RunToEnd();
  EXPECT_EQ(Sent(), "K1X");
  EXPECT_EQ(while_sending, With(" K1 "));
  EXPECT_EQ(FrameLine(), Plain());
}

TEST_F(KeyedTextScenario, TheKeyboardSenderShowsWhatItKeys) {
  Key(key::kAltK);
  Type("a b");
  std::string while_sending;
  fake.Do([&] { while_sending = FrameLine(); });
  Press(key::kEsc);
  Wait(1000);
  RunToEnd();
  EXPECT_EQ(while_sending, With(" A B "));
  EXPECT_EQ(FrameLine(), Plain());
}

TEST_F(KeyerScenario, EscStopsTheMessageAndTheCallTypedMeanwhileStays) {
  Key(key::kF9);     // C starts at 25 ms: dash, dot, dash (247..358 ms), dot
  Wait(100);
  Type("K1");
  Wait(160);
  Press(key::kEsc);  // during the second dash: it runs out, nothing after it
  Wait(5000);
  RunToEnd();
  EXPECT_EQ(Sent(), "K");
  EXPECT_EQ(CallField().substr(0, 3), "K1 ");
}

// Keys typed ahead are served the moment they come, so an Esc behind a
// 10,000-character paste still silences the tone at its own instant.
TEST_F(KeyerScenario, EscAfterAHugePasteStopsTheToneAtOnce) {
  Key(key::kF9);  // C starts at 25 ms: dash, dot, dash (247..358 ms), dot
  fake.At(100);
  Type(std::string(10'000, 'k'));
  fake.At(300);
  Press(key::kEsc);
  Wait(5000);
  RunToEnd();
  EXPECT_EQ(Sent(), "K");
  const std::vector<ToneEvent>& tones = fake.Tones();
  ASSERT_FALSE(tones.empty());
  const auto off = std::find_if(tones.begin(), tones.end(), [](const ToneEvent& t) {
    return t.hz == 0 && t.at_us >= 300'000;
  });
  ASSERT_NE(off, tones.end());
  EXPECT_EQ(off->at_us, 300'000u) << "the tone stops when Esc is typed";
  EXPECT_EQ(CallField().substr(0, 2), "KK");
}

TEST_F(KeyerScenario, AutoCqPauseLetterLandsInTheCallField) {
  Key(key::kF10);
  Wait(2500);        // "TEST" ends before 1.5 s; the pause lasts 3 s
  Type("k");
  Wait(10'000);
  RunToEnd();
  EXPECT_EQ(Sent(), "TEST");
  EXPECT_EQ(CallField().substr(0, 1), "K");
  EXPECT_FALSE(program.keyer.AutoCqRunning);
  EXPECT_EQ(fake.FgAt(area::kAutoLabel), 3);
}

TEST_F(KeyerScenario, AutoCqRepeatsUntilALetterDuringTheCall) {
  Key(key::kF10);
  fake.At(4600);  // second call: starts near 4.3 s
  Type("u");
  Wait(10'000);
  RunToEnd();
  const std::string sent = Sent();
  EXPECT_EQ(sent.substr(0, 5), "TEST ");
  EXPECT_LT(sent.size(), std::string("TEST TEST").size());
  EXPECT_EQ(CallField().substr(0, 1), "U");
}

TEST_F(KeyerScenario, KeyboardSenderAndSpeedKeys) {
  Key(key::kAltK);
  Type("ab");
  Press(key::kEsc);
  Wait(2000);
  Key(key::kUp);
  Key(key::kUp);
  Key(key::kDown);
  Key(key::kAltF10);
  Key(key::kAltF9);
  Key(key::kAltF9);
  RunToEnd();
  EXPECT_EQ(Sent(), "AB");
  EXPECT_EQ(program.setup.SpeedIndex, 14);
  EXPECT_EQ(fake.TextIn(area::kSpeedLabel, 1, 6), "22 WpM");
}

TEST_F(KeyerScenario, SpeedEditorAndDialogKeys) {
  Key(key::kAltS);
  Type("30\r");
  Key(key::kAlt0);
  Type("O\r");
  Key(key::kAlt1);
  Type("A\r");
  Key(key::kAlt9);
  Type("N\r");
  Key(key::kAltL);
  Press(key::kBackspace);
  Type("0\r");
  Key(key::kAltA);
  Type("5\r");
  Key(key::kAltIns);
  Type("\b\b\b190\r");
  Type("K1X");  // with a call typed "#" is the current number, not the last QSO's
  Key(key::kF2);
  Wait(5000);
  RunToEnd();
  EXPECT_EQ(program.setup.SpeedIndex, 10);
  EXPECT_EQ(program.setup.SendZeroAs, 'O');
  EXPECT_EQ(program.setup.SendOneAs, 'A');
  EXPECT_EQ(program.setup.SendNineAs, 'N');
  EXPECT_EQ(program.setup.PttDelay, 20);
  EXPECT_EQ(program.keyer.AutoCqPause, 50);
  EXPECT_EQ(program.setup.SentNumber, "190");
  EXPECT_EQ(DecodeMorse(fake, 28'000), "R ANO");
}

TEST_F(KeyerScenario, CqSearchToggles) {
  Key(key::kShiftTab);  // BRIK: nothing
  Key(key::kCtrlIns);   // ZOTA, search
  Key(key::kShiftTab);
  RunToEnd();
  EXPECT_EQ(program.keyer.EnterStyle, kZota);
  EXPECT_TRUE(program.keyer.CqMode);
  EXPECT_EQ(fake.TextAt(area::kCqLabel, 6), "  CQ  ");
}

TEST_F(KeyerScenario, CqSearchToggleKeysInZota) {
  Key(key::kCtrlIns);
  Key(key::kAltC);
  Key(key::kF11);
  Key(key::kAltC);
  RunToEnd();
  EXPECT_TRUE(program.keyer.CqMode);
}

TEST_F(KeyerScenario, CtrlSTogglesTheSidetone) {
  Press(key::kCtrlS);
  Key(key::kF3);
  Wait(3000);
  RunToEnd();
  EXPECT_FALSE(program.keyer.SidetoneOn);
  EXPECT_EQ(Sent(), "TU");
  for (const ToneEvent& t : fake.Tones()) EXPECT_NE(t.hz, 588u);
}

TEST_F(KeyerScenario, PortThatCannotBeOpenedGivesTheNoticeAndRunsAsNone) {
  fake.FailPort(1, "/dev/nonexistent-tty: No such file or directory");
  Press(' ');  // dismisses the notice
  Key(key::kF3);
  Wait(3000);
  RunToEnd();
  EXPECT_TRUE(fake.PortWrites().empty());
  ASSERT_FALSE(fake.Tones().empty());
  EXPECT_EQ(fake.Tones().front().hz, 540u);  // the notice's error tone
  std::vector<uint64_t> tone_on_us;
  for (const ToneEvent& t : fake.Tones()) {
    if (t.hz == 588) tone_on_us.push_back(t.at_us);
  }
  ASSERT_EQ(tone_on_us.size(), 4u);  // T, then U's dot, dot, dash: still timed, with sidetone
  EXPECT_EQ(tone_on_us[1] - tone_on_us[0], 6 * kDot14);  // dash and the 3-dot character gap
  EXPECT_EQ(tone_on_us[3] - tone_on_us[2], 2 * kDot14);
}

// The whole program from its real start-up: however it ends while the keyboard
// sender holds PTT on, the line is left idle.
class KeyerWholeRun : public Scenario {
 protected:
  KeyerWholeRun() {
    for (const char* name : {"Texts.lst", "DXCC.lst", "Stns.dta"}) CopyDataFile(name);
    WriteFileBytes("MOLV.ini", "DL1ABC\r\n4111 3\r\n017\r\nT191425\r\n");  // CW, COM1
    StationSetup earlier;
    earlier.OwnCall = "DL1ABC";
    earlier.OperatorName = "Hans";
    earlier.Email = "hans@example.org";
    WriteFileBytes("DL1ABC.log", FormatLogHeader(earlier));
    fake.SetIdleLimitMs(2000);
    Press(' ');              // past the free-memory notice
    Press(key::kCtrlEnter);  // previous setup
    fake.Pause(1000);
    PressExt(key::kAltK);    // keyboard sender: PTT on
    Type("e");
    fake.Pause(500);
  }
};

TEST_F(KeyerWholeRun, QuitFromTheKeyboardSenderLeavesTheLineIdle) {
  PressExt(key::kAltX);
  Press('y');
  EXPECT_EQ(Run().code, 0) << fake.ScreenDump();
  const auto& w = fake.PortWrites();
  ASSERT_GE(w.size(), 3u);
  EXPECT_EQ(w[w.size() - 2].value, 2) << "PTT was held up to the end";
  EXPECT_EQ(w.back().value, 0);
  EXPECT_EQ(DecodeMorse(fake, kDot14), "E");
}

TEST_F(KeyerWholeRun, EndingInsideTheKeyboardSenderLeavesTheLineIdle) {
  // The key script runs dry inside the sender: the run ends by an exception
  // thrown from the keyboard, as any fatal error would end it.
  EXPECT_EQ(Run().code, kScriptEndedCode) << fake.ScreenDump();
  const auto& w = fake.PortWrites();
  ASSERT_GE(w.size(), 3u);
  EXPECT_EQ(w[w.size() - 2].value, 2);
  EXPECT_EQ(w.back().value, 0);
}

}  // namespace
}  // namespace kolvarn::testing
