/*
 * Writes the keyer's state onto the status lines, reading it afresh from the Program at each call.
 * The labels go through Label, which addresses the whole screen, while the speed clears a window
 * of its own. ShowEnterStyle and DrawCqLabel share WriteCqLabel, so the CQ label looks the same
 * whichever of them draws it.
 */
#include "display/keyer_labels.h"

#include <string>

#include "model/keyer_types.h"
#include "screen/screen_kit.h"

namespace kolvarn {
namespace {

// Writes a label at a screen position in the given colour (on black).
void Label(TextScreen& s, Place at, int colour, std::string_view text,
           int background = role::kStatusBackground) {
  SetWindow(s, area::kScreen);
  s.TextBackground(background);
  s.TextColor(colour);
  GotoXY(s, at);
  s.Write(text);
}

void WriteCqLabel(const Program& p) {
  if (p.keyer.CqMode) {
    Label(p.screen, area::kCqLabel, role::kLabelOn, "  CQ  ");
  } else {
    Label(p.screen, area::kCqLabel, role::kLabelDim, "Search");
  }
}

}  // namespace

void ShowAutoLabel(const Program& p, bool running) {
  Label(p.screen, area::kAutoLabel, running ? role::kLabelOn : role::kLabelOff, "AUTO");
  NormalColours(p.screen);
}

void ShowEnterStyle(const Program& p) {
  TextScreen& s = p.screen;
  if (p.keyer.EnterStyle == kZota) {
    Label(s, area::kEnterStyleLabel, role::kLabelOn, "ZOTA");
    Label(s, area::kF11Label, role::kLabelDim, "F11");
    WriteCqLabel(p);
  } else {
    // Six blanks cover either CQ label, as "  CQ  " and "Search" are both six characters long.
    Label(s, area::kCqLabel, role::kLabelDim, "      ");
    Label(s, area::kEnterStyleLabel, role::kLabelOn, "BRIK");
    Label(s, area::kF11Label, role::kLabelDim, "   ");
  }
  NormalColours(s);
}

void DrawCqLabel(const Program& p) {
  if (p.keyer.EnterStyle != kZota) return;
  WriteCqLabel(p);
  NormalColours(p.screen);
}

void DrawSenderLabel(const Program& p) {
  // Both texts have the same length, so one fully covers the other. The label's colours stay set
  // afterwards, and the caller resets them.
  const std::string_view text = p.sender.KeyboardLabel ? " KeyBoard sender:" : " FuncKeys sender:";
  if (p.sender.SignLit) {
    Label(p.screen, area::kSenderLabel, role::kSendingSign, text, role::kSendingSignBackground);
  } else {
    Label(p.screen, area::kSenderLabel, p.sender.KeyboardLabel ? role::kLabelOn : role::kLabelOff, text);
  }
}

void DrawSpeed(const Program& p) {
  int speed = p.setup.SpeedIndex;
  // Keeps the table index in range: 0 or kSlowestStep + 1 both show step 14.
  if (speed < 1 || speed > kSlowestStep) speed = 14;
  TextScreen& s = p.screen;
  ClearWindow(s, area::kSpeedLabel, role::kStatusBackground, role::kSpeed);
  s.Write(std::string(kCwSpeedTable[static_cast<size_t>(speed)].Label) + " WpM");
  NormalColours(s);
}

}  // namespace kolvarn
