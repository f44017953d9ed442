#include "actions/band_mode.h"

#include "display/operating_screen.h"
#include "rules/bands.h"

namespace kolvarn {

void StepBand(Program& p, int direction) {
  const int band = p.setup.Band;
  if (direction == kBandUp) SetBand(p, band >= kBandCount ? 1 : band + 1);
  else if (direction == kBandDown) SetBand(p, band <= 1 ? kBandCount : band - 1);
  else SetBand(p, band);
}

void SetBand(Program& p, int band) {
  p.setup.Band = static_cast<uint8_t>(band);
  DrawBand(p);
  p.op.LoopState = kRefresh;
}

void SetMode(Program& p, int mode) {
  p.setup.Mode = static_cast<uint8_t>(mode == kSsb ? kSsb : kCw);
  if (p.setup.Mode == kCw) {
    p.sender.KeyboardLabel = false;
  } else {
    p.keyer.HalfBaud = false;
  }
  DrawMode(p);
  p.op.LoopState = kRefresh;
}

}  // namespace kolvarn
