// The sign that CW is going out: the sender label on the status line is lit
// while a message or a keyboard character is sent, and the screen is exactly
// as before once sending ends.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "platform/keys.h"
#include "scenario.h"

namespace kolvarn::testing {
namespace {

constexpr std::string_view kTexts =
    "F1:  CQ TEST\r\nF2:  R #\r\nF3:  TU\r\nF4:  $\r\nF5:  @\r\nF6:  CL?\r\nF7:  NR?\r\n"
    "F8:  B4\r\nF9:  CQ TEST\r\nF10: TEST\r\n + : TU $\r\n - : TU #\r\n \\ : ?\r\n"
    " ~ : AGN\r\n";

// Every cell with its colours, and where the cursor stands.
struct Shot {
  std::array<TextScreen::Cell, TextScreen::kCols * TextScreen::kRows> cells{};
  int cursor_x = 0, cursor_y = 0;
};

class SendingSign : public Scenario {
 protected:
  SendingSign() { WriteFileBytes("Texts.lst", kTexts); }
  void TakeShot(Shot& shot) {
    fake.Do([this, &shot] {
      const TextScreen& s = fake.screen();
      for (int y = 1; y <= TextScreen::kRows; ++y) {
        for (int x = 1; x <= TextScreen::kCols; ++x) shot.cells[(y - 1) * TextScreen::kCols + x - 1] = s.At(x, y);
      }
      shot.cursor_x = s.CursorScreenX();
      shot.cursor_y = s.CursorScreenY();
    });
  }
  static std::string Label(const Shot& shot) {
    std::string text;
    for (int x = 55; x < 72; ++x) text += static_cast<char>(shot.cells[21 * TextScreen::kCols + x - 1].ch);
    return text;
  }
  static std::pair<int, int> LabelColours(const Shot& shot) {
    const TextScreen::Cell& c = shot.cells[21 * TextScreen::kCols + 60 - 1];
    return {c.fg, c.bg};
  }
  static constexpr std::pair<int, int> kLit = {14, 4};  // yellow on red
};

// Cells that differ between two shots, but for the entry line's clock
// (columns 11-18 of row 21), which ticks on while the test waits.
std::string Differences(const Shot& a, const Shot& b) {
  std::string out;
  for (size_t i = 0; i < a.cells.size(); ++i) {
    const int x = static_cast<int>(i % TextScreen::kCols) + 1, y = static_cast<int>(i / TextScreen::kCols) + 1;
    if (y == 21 && x >= 11 && x <= 18) continue;
    if (a.cells[i] == b.cells[i]) continue;
    out += "(" + std::to_string(x) + "," + std::to_string(y) + ") ";
  }
  if (a.cursor_x != b.cursor_x || a.cursor_y != b.cursor_y) out += "cursor";
  return out;
}

TEST_F(SendingSign, AMessageLightsTheFunctionKeySenderLabelUntilItEnds) {
  Shot before, during, after;
  Type("K1X");
  fake.Pause(500);
  TakeShot(before);
  PressExt(key::kF1);  // CQ TEST: about 2.5 s at the default speed
  fake.Pause(600);
  TakeShot(during);
  fake.Pause(5000);
  PressExt(key::kCtrlF11);  // no meaning on the operating screen; lets the shots apart
  TakeShot(after);
  EXPECT_EQ(RunOperating().code, kScriptEndedCode) << fake.ScreenDump();

  EXPECT_EQ(Label(before), " FuncKeys sender:");
  EXPECT_EQ(LabelColours(before), std::make_pair(3, 0)) << "cyan at rest, as always";
  EXPECT_EQ(Label(during), " FuncKeys sender:");
  EXPECT_EQ(LabelColours(during), kLit);
  EXPECT_EQ(during.cursor_x, before.cursor_x) << "the cursor stays in the call field";
  EXPECT_EQ(during.cursor_y, before.cursor_y);
  EXPECT_EQ(Differences(before, after), "") << "the screen at rest is as it was";
}

TEST_F(SendingSign, KeyboardSenderLightsWhileTypedTextGoesOut) {
  Shot ready, during, after, back;
  PressExt(key::kAltK);
  fake.Pause(200);
  TakeShot(ready);
  Type("EE");  // typed ahead: one lit stretch, not a flicker per character
  TakeShot(during);
  fake.Pause(2000);
  PressExt(key::kF11);  // no meaning in the keyboard sender
  TakeShot(after);
  fake.Pause(200);
  Press(key::kEsc);
  fake.Pause(200);
  TakeShot(back);
  EXPECT_EQ(RunOperating().code, kScriptEndedCode) << fake.ScreenDump();

  EXPECT_EQ(Label(ready), " KeyBoard sender:");
  EXPECT_EQ(LabelColours(ready), std::make_pair(15, 0));
  EXPECT_EQ(Label(during), " KeyBoard sender:");
  EXPECT_EQ(LabelColours(during), kLit);
  EXPECT_EQ(Differences(ready, after), "");
  EXPECT_EQ(Label(back), " FuncKeys sender:");
  EXPECT_EQ(LabelColours(back), std::make_pair(3, 0));
}

}  // namespace
}  // namespace kolvarn::testing
