// Sending modes: status labels, CQ / search state, auto-CQ and the keyboard sender.
#include <gtest/gtest.h>

#include "core/dispatch.h"
#include "actions/keyer_actions.h"
#include "core/entry_line.h"
#include "display/help_panel.h"
#include "display/keyer_labels.h"
#include "fake_platform.h"
#include "keyer/morse.h"
#include "keyer/cw_keyer.h"
#include "keyer/sender.h"
#include "core/sending_loops.h"
#include "keying_trace.h"
#include "platform/keys.h"

namespace kolvarn::testing {
namespace {

constexpr uint64_t kDot14 = 37'000;

class ModesTest : public ::testing::Test {
 protected:
  ModesTest() : p(fake.platform()) {
    BuildMorseTable(p.morse);
    p.setup.OwnCall = "N1A";
    p.setup.SentNumber = "001";
    p.setup.CwPort = 1;
    SetUpKeyerPort(p);
  }
  FakePlatform fake;
  Program p;
};

TEST_F(ModesTest, EnterStyleAndCqLabels) {
  p.keyer.EnterStyle = kZota;
  ShowEnterStyle(p);
  EXPECT_EQ(fake.TextAt(area::kEnterStyleLabel, 4), "ZOTA");
  EXPECT_EQ(fake.TextAt(area::kF11Label, 3), "F11");
  EXPECT_EQ(fake.TextAt(area::kCqLabel, 6), "Search");
  EXPECT_EQ(fake.FgAt(area::kEnterStyleLabel), 15);
  EXPECT_EQ(fake.FgAt(area::kF11Label), 7);
  SetCqMode(p, true);
  EXPECT_TRUE(p.keyer.CqMode);
  EXPECT_EQ(fake.TextAt(area::kCqLabel, 6), "  CQ  ");
  EXPECT_EQ(fake.FgAt(69, 24), 15);
  EXPECT_EQ(fake.BgAt(69, 24), 0);

  p.keyer.EnterStyle = kBrik;
  ShowEnterStyle(p);
  EXPECT_EQ(fake.TextAt(area::kCqLabel, 11), std::string(11, ' '));
  EXPECT_EQ(fake.TextAt(area::kEnterStyleLabel, 4), "BRIK");
  SetCqMode(p, false);  // BRIK: nothing changes, nothing is drawn
  EXPECT_TRUE(p.keyer.CqMode);
  EXPECT_EQ(fake.TextAt(area::kCqLabel, 6), std::string(6, ' '));
  EXPECT_EQ(p.screen.Background(), 7);
  EXPECT_EQ(p.screen.Foreground(), 1);
}

TEST_F(ModesTest, BrikStyleKeepsCqModeThroughTestAndDeCues) {
  p.keyer.EnterStyle = kBrik;
  p.keyer.CqMode = false;
  SendMessage(p, "TEST", {});
  EXPECT_FALSE(p.keyer.CqMode);
  p.keyer.EnterStyle = kZota;
  SendMessage(p, "TEST", {});
  EXPECT_TRUE(p.keyer.CqMode);
  SendMessage(p, "DE $", {});
  EXPECT_FALSE(p.keyer.CqMode);
}

TEST_F(ModesTest, SenderLabel) {
  SetSenderMode(p, true);
  EXPECT_EQ(fake.TextAt(area::kSenderLabel, 17), " KeyBoard sender:");
  EXPECT_EQ(fake.FgAt(56, 22), 15);
  SetSenderMode(p, false);
  EXPECT_EQ(fake.TextAt(area::kSenderLabel, 17), " FuncKeys sender:");
  EXPECT_EQ(fake.FgAt(56, 22), 3);
}

TEST_F(ModesTest, AutoCqRepeatsWithThePauseUntilEsc) {
  p.messages.Slot[10] = 'E';
  p.keyer.AutoCqPause = 30;  // 3 s
  // First call: PTT 0, E keyed 25..62 ms, ends 173 ms; pause 3 s; second call.
  fake.At(5000);
  fake.Press(key::kEsc);
  RunAutoCq(p);
  std::vector<uint64_t> downs;
  for (const PortWrite& w : fake.PortWrites()) {
    if (w.value == 3) downs.push_back(w.at_us);
  }
  ASSERT_EQ(downs.size(), 2u);
  EXPECT_EQ(downs[1] - downs[0], 4 * kDot14 + 3'000'000 + 25'000);
  EXPECT_FALSE(p.keyer.AutoCqRunning);
  EXPECT_EQ(fake.TextAt(area::kAutoLabel, 4), "AUTO");
  EXPECT_EQ(fake.FgAt(area::kAutoLabel), 3);
  EXPECT_EQ(fake.PortWrites().back().value, 0);
}

TEST_F(ModesTest, AutoCqPauseKeys) {
  p.messages.Slot[10] = 'E';
  p.keyer.AutoCqPause = 10;
  fake.At(300);
  fake.Press('*');
  fake.PressExt(key::kUp);
  fake.PressExt(key::kAltK);  // ignored in the pause
  fake.PressExt(key::kF3);    // so is a function key: nothing is queued
  fake.PressExt(key::kIns);
  fake.At(500);
  fake.Press(key::kEsc);
  RunAutoCq(p);
  EXPECT_TRUE(p.keyer.HalfBaud);
  EXPECT_EQ(p.setup.SpeedIndex, 13);
  EXPECT_EQ(p.keyer.PendingCommand, 0);
  EXPECT_EQ(fake.PendingKeys(), 0u);
  size_t calls = 0;
  for (const PortWrite& w : fake.PortWrites()) calls += w.value == 3;
  EXPECT_EQ(calls, 1u);
}

TEST_F(ModesTest, AutoCqZotaSwitchesToCqAndFunctionKeyEndsIt) {
  p.messages.Slot[10] = "TEST";
  p.keyer.EnterStyle = kZota;
  fake.At(100);
  fake.PressExt(key::kF3);  // during the call: queued, and the calling stops
  RunAutoCq(p);
  EXPECT_TRUE(p.keyer.CqMode);
  EXPECT_EQ(p.keyer.PendingCommand, 3);
  EXPECT_EQ(fake.PortWrites().back().value, 2);  // PTT held for the queued message
}

TEST_F(ModesTest, KeyboardSenderBlankIsSixDotsAndPttHeld) {
  fake.Type("E E[");
  fake.Press(key::kEsc);
  RunKeyboardSender(p);
  const auto& w = fake.PortWrites();
  std::vector<PortWrite> keying(w.begin() + 1, w.end());  // after the set-up write
  ASSERT_EQ(keying.size(), 6u);
  EXPECT_EQ(keying[0].value, 2);  // PTT on as the sender opens
  EXPECT_EQ(keying[1].value, 3);
  EXPECT_EQ(keying[2].value, 2);
  EXPECT_EQ(keying[3].value, 3);
  // After E: its 1 + 2 dots, then the blank's 6 dots; typed ahead, each key
  // follows the one before it at once.
  EXPECT_EQ(keying[3].at_us - keying[2].at_us, 3 * kDot14 + 6 * kDot14);
  EXPECT_EQ(keying[5].value, 0);  // "[" is not sent; Esc ends with PTT off
  EXPECT_EQ(fake.TextAt(area::kSenderLabel, 17), " FuncKeys sender:");
}

TEST_F(ModesTest, KeyboardSenderKeys) {
  p.messages.Slot[1] = 'T';
  p.messages.Slot[12] = 'M';
  p.entry.EnterCount = 0;
  fake.Press(key::kCtrlS);       // sidetone off
  fake.Type("e");                // lower case is sent as E
  fake.Press(key::kEnter);       // "DE $"
  fake.PressExt(key::kF1);
  fake.Press('_');               // message 12
  fake.PressExt(key::kAltF9);    // one step slower
  fake.PressExt(key::kAltK);     // finishes
  RunKeyboardSender(p);
  EXPECT_FALSE(p.keyer.SidetoneOn);
  EXPECT_TRUE(fake.Tones().empty());
  EXPECT_EQ(p.entry.EnterCount, 1);
  EXPECT_EQ(p.setup.SpeedIndex, 15);
  EXPECT_EQ(DecodeMorse(fake, kDot14), "EDE N1A T M");  // PTT stays on from E to DE
}

TEST_F(ModesTest, KeyboardSenderHelpPanelPaging) {
  fake.PressExt(key::kAltH);
  fake.PressExt(key::kPgDn);
  fake.PressExt(key::kPgDn);
  fake.PressExt(key::kPgDn);  // not beyond 30
  fake.Press(key::kEsc);
  RunKeyboardSender(p);
  EXPECT_TRUE(p.help.HelpVisible);
  EXPECT_EQ(p.help.HelpScroll, 30);
  FakePlatform f;
  Program q(f.platform());
  q.help.HelpVisible = true;
  q.help.HelpScroll = 17;
  ShowHelpPanel(q.screen, q.help);
  f.PressExt(key::kPgUp);
  f.PressExt(key::kPgUp);  // 2: not above 14 any more
  f.PressExt(key::kAltH);
  f.Press(key::kEsc);
  RunKeyboardSender(q);
  EXPECT_EQ(q.help.HelpScroll, 2);
  EXPECT_FALSE(q.help.HelpVisible);
  EXPECT_EQ(f.TextAt(area::kHelpKey, 12), "Alt+H = HELP");
  EXPECT_EQ(f.BgAt(60, 10), 1);
  // Hidden from its first column on: nothing of the panel is left standing.
  EXPECT_EQ(f.TextAt(55, 1, 13), std::string(13, ' '));
  for (int row = 2; row <= 18; ++row) {
    EXPECT_EQ(f.BgAt(55, row), 1) << "row " << row;
    EXPECT_EQ(f.BgAt(56, row), 1) << "row " << row;
  }
}

}  // namespace
}  // namespace kolvarn::testing
