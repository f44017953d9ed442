/*
 * Changes the operator's band or mode in the setup, redraws it and sets LoopState to kRefresh. The
 * key versions work out the target first and ask RefuseOccupiedBand about it, so a refusal returns
 * before SetBand or SetMode runs.
 */
#include "actions/band_mode.h"

#include "actions/station_news.h"
#include "display/operating_screen.h"
#include "rules/bands.h"

namespace kolvarn {

namespace {

// Wraps at both ends: up from kBandCount gives 1, down from 1 gives kBandCount. An unknown
// direction keeps the band.
int BandAfter(int band, int direction) {
  if (direction == kBandUp) return band >= kBandCount ? 1 : band + 1;
  if (direction == kBandDown) return band <= 1 ? kBandCount : band - 1;
  return band;
}

}  // namespace

void StepBand(Program& p, int direction) { SetBand(p, BandAfter(p.setup.Band, direction)); }

void StepBandByKey(Program& p, int direction) {
  const int band = BandAfter(p.setup.Band, direction);
  if (RefuseOccupiedBand(p, band, p.setup.Mode)) return;
  SetBand(p, band);
}

void SetModeByKey(Program& p, int mode) {
  if (RefuseOccupiedBand(p, p.setup.Band, mode == kSsb ? kSsb : kCw)) return;
  SetMode(p, mode);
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
