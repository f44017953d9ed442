// The keyer settings dialogs and the speed editor on the status line.
#include <gtest/gtest.h>

#include "display/keyer_labels.h"
#include "actions/keyer_actions.h"
#include "fake_platform.h"
#include "keyer/dialogs.h"
#include "core/sending_loops.h"
#include "platform/keys.h"

namespace kolvarn::testing {
namespace {

// Keys are queued on the fake first, then a dialog runs through them, and the test reads settings
// or drawn text afterwards. The table tests build a new pair for each row, so no row sees what the
// one before it left.
class DialogTest : public ::testing::Test {
 protected:
  DialogTest() : p(fake.platform()) {}
  void Keys(const std::vector<Key>& keys) {
    for (const Key& k : keys) fake.Press(k);
  }
  // Declared before p because members are built in declaration order, and p takes its platform
  // from fake.
  FakePlatform fake;
  Program p;
};

const Key kEnterKey{key::kEnter};
const Key kEscKey{key::kEsc};
const Key kBack{key::kBackspace};
const Key kDelKey = Key::Ext(key::kDel);
const Key kHomeKey = Key::Ext(key::kHome);

TEST_F(DialogTest, DigitDialogsTakeTheLastAcceptedCharacter) {
  struct Case {
    void (*dialog)(Program&, bool);
    std::string_view typed;
    char StationSetup::*setting;
    char expected;
  };
  // The last character that passes the dialog's filter wins, and Esc keeps it just as Enter does.
  // In "a0\r" the a is taken as A and the 0 is refused, so A stays.
  const Case cases[] = {
      {SendZeroAsDialog, "OT0\x1b", &StationSetup::SendZeroAs, '0'},
      {SendZeroAsDialog, "o\r", &StationSetup::SendZeroAs, 'O'},
      {SendZeroAsDialog, "AN9\r", &StationSetup::SendZeroAs, 'T'},  // nothing accepted
      {SendOneAsDialog, "a0\r", &StationSetup::SendOneAs, 'A'},
      {SendOneAsDialog, "A1T\x1b", &StationSetup::SendOneAs, '1'},
      {SendNineAsDialog, "nO\r", &StationSetup::SendNineAs, 'N'},
  };
  for (const Case& c : cases) {
    FakePlatform f;
    Program q(f.platform());
    f.Type(c.typed);
    c.dialog(q, false);
    EXPECT_EQ(q.setup.*c.setting, c.expected) << c.typed;
    // Refused characters must be consumed too, and the dialog has to end on the row's last key.
    EXPECT_EQ(f.PendingKeys(), 0u);
  }
}

TEST_F(DialogTest, DigitDialogCaptionAndHalfBaudNoteRestored) {
  fake.Press(0);  // the script ends inside the dialog, caption drawn
  // Running out of keys throws ProgramExit out of the dialog, which leaves the caption on the
  // screen to be read.
  try {
    SendZeroAsDialog(p, true);
  } catch (const ProgramExit&) {
  }
  EXPECT_EQ(fake.TextIn(area::kStatusLine, 1, 23), " Send \"0\" as \"T\" (+Esc)");

  FakePlatform f;
  Program q(f.platform());
  f.Type("O\x1b");
  SendZeroAsDialog(q, true);
  // With true as the second argument the dialog puts the half-baud note back on closing, with
  // blanks up to column 25 to cover the longer caption. With false, as further down, the stretch
  // is left blank.
  EXPECT_EQ(f.TextIn(area::kStatusLine, 1, 25), " Half-baud sending       ");
  EXPECT_EQ(f.BgAt(60, 21), 0);
  EXPECT_EQ(q.screen.Background(), 7);
  EXPECT_EQ(q.screen.Foreground(), 1);

  FakePlatform g;
  Program r(g.platform());
  g.Type("\r");
  SendNineAsDialog(r, false);
  EXPECT_EQ(g.TextIn(area::kStatusLine, 1, 25), std::string(25, ' '));
}

TEST_F(DialogTest, PttDelayEditing) {
  struct Case {
    std::vector<Key> keys;
    uint8_t expected;
  };
  // Editing starts on the default 25 with the cursor behind it. Home and Del leave "5" and the 9
  // goes in front, which gives 95. Esc and Alt+X store the text as Enter does.
  const Case cases[] = {
      {{kBack, kBack, kEnterKey}, 0},                 // empty text is 0 ms
      {{Key{'7'}, kEnterKey}, 25},                    // a third digit is refused
      {{kBack, Key{'7'}, kEnterKey}, 27},
      {{kHomeKey, kDelKey, Key{'9'}, kEscKey}, 95},
      {{kHomeKey, Key::Ext(key::kRight), kDelKey, Key::Ext(key::kAltX)}, 2},
      {{kBack, kBack, kBack, Key{'0'}, Key{'5'}, kEnterKey}, 5},
      {{Key{'x'}, kEnterKey}, 25},
  };
  for (const Case& c : cases) {
    FakePlatform f;
    Program q(f.platform());
    for (const Key& k : c.keys) f.Press(k);
    PttDelayDialog(q, false);
    EXPECT_EQ(q.setup.PttDelay, c.expected);
  }
}

TEST_F(DialogTest, PttDelayCaptionAndHalfBaudNote) {
  fake.Press(0);
  try {
    PttDelayDialog(p, false);
  } catch (const ProgramExit&) {
  }
  EXPECT_EQ(fake.TextIn(area::kStatusDialog, 1, 19), "  PTT delay = 25 Ms");
  FakePlatform f;
  Program q(f.platform());
  f.Type("\r");
  PttDelayDialog(q, true);
  EXPECT_EQ(f.TextIn(area::kStatusDialog, 1, 17), "Half-baud sending");
  EXPECT_EQ(f.FgIn(area::kStatusDialog), 7);
}

TEST_F(DialogTest, AutoCqPauseInWholeSeconds) {
  struct Case {
    std::string_view typed;
    uint8_t expected;
  };
  // The digit typed is in seconds but the setting counts tenths, so 7 is stored as 70. Only one
  // digit is kept, so 58 ends as 80, and a 0 is refused and leaves the default 30.
  const Case cases[] = {
      {"7\r", 70}, {"\r", 30}, {"0\x1b", 30}, {"58\r", 80}, {"a9\x1b", 90},
  };
  for (const Case& c : cases) {
    FakePlatform f;
    Program q(f.platform());
    f.Type(c.typed);
    AutoCqPauseDialog(q, false);
    EXPECT_EQ(q.keyer.AutoCqPause, c.expected) << c.typed;
  }
  fake.Press(0);
  try {
    AutoCqPauseDialog(p, false);
  } catch (const ProgramExit&) {
  }
  EXPECT_EQ(fake.TextIn(area::kStatusDialog, 1, 21), "AUTO-CQ pause = 3 Sec");
}

TEST_F(DialogTest, SentNumberEditing) {
  struct Case {
    std::vector<Key> keys;
    std::string_view number;
    uint16_t serial;
  };
  // Letters are upper-cased, and a text that is not a number gives serial 0. In the last row Left
  // and Backspace turn "001" into "01", then End and 4 make it "014".
  const Case cases[] = {
      {{kBack, kBack, kBack, Key{'u'}, Key{'a'}, Key{'b'}, kEnterKey}, "UA", 0},
      {{Key{'5'}, kEnterKey}, "0015", 15},
      {{Key{'5'}, Key{'6'}, kEnterKey}, "0015", 15},     // at most 4 characters
      {{Key{'A'}, kEnterKey}, "001", 1},                 // no letter beyond the second place
      // Enter on an empty text goes on until something is typed.
      {{kBack, kBack, kBack, kEnterKey, Key{'7'}, kEnterKey}, "7", 7},
      {{kBack, kBack, kBack, kEscKey}, "001", 1},         // Esc on empty restores
      {{kHomeKey, kDelKey, kDelKey, Key{'9'}, Key::Ext(key::kIns)}, "91", 91},
      {{kHomeKey, Key{'1'}, Key::Ext(key::kAltIns)}, "1001", 1001},
      {{Key::Ext(key::kLeft), kBack, Key::Ext(key::kEnd), Key{'4'}, Key::Ext(key::kAltX)},
       "014", 14},
  };
  for (const Case& c : cases) {
    FakePlatform f;
    Program q(f.platform());
    q.setup.SentNumber = "001";
    for (const Key& k : c.keys) f.Press(k);
    SentNumberDialog(q);
    EXPECT_EQ(q.setup.SentNumber, c.number);
    EXPECT_EQ(q.op.SentSerial, c.serial) << c.number;
    EXPECT_EQ(f.PendingKeys(), 0u);
  }
}

TEST_F(DialogTest, EditSpeedRoundsAndClampsToAStep) {
  struct Case {
    std::vector<Key> keys;
    uint8_t step;
    std::string_view label;
  };
  // The steps run backwards, with WpM = 50 - 2 * step, from 48 at step 1 to 6 at step 22. Typed
  // digits replace those of the shown "22". 25 goes down to 24, which is step 13; 50 is held at 48
  // and 4 at 6.
  const Case cases[] = {
      {{Key{'2'}, Key{'5'}, kEnterKey}, 13, "24 WpM"},
      {{Key{'5'}, Key{'0'}, kEnterKey}, 1, "48 WpM"},
      {{Key{'4'}, kDelKey, kEnterKey}, 22, "6 WpM "},
      {{kDelKey, kDelKey, kEscKey}, 14, "22 WpM"},       // empty after Esc: unchanged
      {{kDelKey, kDelKey, kEnterKey}, 14, "22 WpM"},     // not a number: unchanged
      {{Key{'3'}, Key::Ext(key::kAltS)}, 9, "32 WpM"},   // 32: the second digit stays
      {{Key::Ext(key::kEnd), Key{'9'}, kEnterKey}, 11, "28 WpM"},  // "29" is odd: 28
      {{Key{'1'}, kBack, Key{'3'}, Key{'0'}, kEnterKey}, 10, "30 WpM"},
  };
  for (const Case& c : cases) {
    FakePlatform f;
    Program q(f.platform());
    for (const Key& k : c.keys) f.Press(k);
    EditSpeed(q);
    EXPECT_EQ(q.setup.SpeedIndex, c.step);
    // The blank after "6 WpM" counts: it wipes the last letter of a two-digit label drawn there
    // before.
    EXPECT_EQ(f.TextIn(area::kSpeedLabel, 1, 6), c.label);
    EXPECT_EQ(f.FgIn(area::kSpeedLabel), 3);
  }
}

TEST_F(DialogTest, ChangeSpeedStopsAtBothEnds) {
  // Faster means a lower step, so the first call goes from 2 to 1 and the second must stay there.
  p.setup.SpeedIndex = 2;
  ChangeSpeed(p, kFaster);
  ChangeSpeed(p, kFaster);
  EXPECT_EQ(p.setup.SpeedIndex, 1);
  EXPECT_EQ(fake.TextIn(area::kSpeedLabel, 1, 6), "48 WpM");
  p.setup.SpeedIndex = 21;
  ChangeSpeed(p, kSlower);
  ChangeSpeed(p, kSlower);
  EXPECT_EQ(p.setup.SpeedIndex, 22);
  EXPECT_EQ(fake.TextIn(area::kSpeedLabel, 1, 8), "6 WpM   ");
}

}  // namespace
}  // namespace kolvarn::testing
