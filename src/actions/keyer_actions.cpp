/*
 * Changes the keyer's run settings and redraws the matching label; SetCqMode does nothing outside
 * the ZOTA style.
 */
#include "actions/keyer_actions.h"

#include "display/keyer_labels.h"
#include "model/keyer_types.h"
#include "screen/screen_kit.h"

namespace kolvarn {

void SetCqMode(Program& p, bool on) {
  if (p.keyer.EnterStyle != kZota) return;
  p.keyer.CqMode = on;
  DrawCqLabel(p);
}

void SetSenderMode(Program& p, bool keyboard) {
  p.sender.KeyboardLabel = keyboard;
  DrawSenderLabel(p);
  NormalColours(p.screen);
}

void SetSendingSign(Program& p, bool on) {
  if (p.sender.SignLit == on) return;
  p.sender.SignLit = on;
  KeepScreenState keep(p.screen);
  DrawSenderLabel(p);
}

void ChangeSpeed(Program& p, int direction) {
  uint8_t& speed = p.setup.SpeedIndex;
  if (direction == kFaster && speed > 1) --speed;
  if (direction == kSlower && speed < kSlowestStep) ++speed;
  // A lower index is faster. Index 1 stays 1 on kFaster, while an index still outside the table,
  // such as 0 on kShowSpeed, becomes 14.
  if (speed < 1 || speed > kSlowestStep) speed = 14;
  DrawSpeed(p);
}

void ToggleEnterStyle(Program& p) {
  p.keyer.EnterStyle = p.keyer.EnterStyle == kBrik ? kZota : kBrik;
  ShowEnterStyle(p);
  // Must follow the style change, since SetCqMode tests the new style.
  SetCqMode(p, false);
}

}  // namespace kolvarn
