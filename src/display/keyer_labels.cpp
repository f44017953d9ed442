#include "display/keyer_labels.h"

#include <string>

#include "model/keyer_types.h"
#include "screen/screen_kit.h"

namespace kolvarn {
namespace {

// Writes a label at a screen position in the given colour (on black).
void Label(TextScreen& s, int x, int y, int colour, std::string_view text, int background = kBlack) {
  SetWindow(s, area::kScreen);
  s.TextBackground(background);
  s.TextColor(colour);
  s.GotoXY(x, y);
  s.Write(text);
}

void WriteCqLabel(const Program& p) {
  if (p.keyer.CqMode) {
    Label(p.screen, 67, 24, kWhite, "  CQ  ");
  } else {
    Label(p.screen, 67, 24, kLightGray, "Search");
  }
}

}  // namespace

void ShowAutoLabel(const Program& p, bool running) {
  Label(p.screen, 59, 24, running ? kWhite : kCyan, "AUTO");
  NormalColours(p.screen);
}

void ShowEnterStyle(const Program& p) {
  TextScreen& s = p.screen;
  if (p.keyer.EnterStyle == kZota) {
    Label(s, 70, 25, kWhite, "ZOTA");
    Label(s, 75, 24, kLightGray, "F11");
    WriteCqLabel(p);
  } else {
    Label(s, 67, 24, kLightGray, "      ");
    Label(s, 70, 25, kWhite, "BRIK");
    Label(s, 75, 24, kLightGray, "   ");
  }
  NormalColours(s);
}

void DrawCqLabel(const Program& p) {
  if (p.keyer.EnterStyle != kZota) return;
  WriteCqLabel(p);
  NormalColours(p.screen);
}

void DrawSenderLabel(const Program& p) {
  const std::string_view text = p.sender.KeyboardLabel ? " KeyBoard sender:" : " FuncKeys sender:";
  if (p.sender.SignLit) {
    Label(p.screen, 55, 22, kYellow, text, kRed);
  } else {
    Label(p.screen, 55, 22, p.sender.KeyboardLabel ? kWhite : kCyan, text);
  }
}

void DrawSpeed(const Program& p) {
  int speed = p.setup.SpeedIndex;
  if (speed < 1 || speed > kSlowestStep) speed = 14;
  TextScreen& s = p.screen;
  ClearWindow(s, 73, 22, 80, 22, kBlack, kCyan);
  s.Write(std::string(kCwSpeedTable[static_cast<size_t>(speed)].Label) + " WpM");
  NormalColours(s);
}

}  // namespace kolvarn
