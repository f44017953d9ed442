/*
 * Turns the latest radio reading into band, mode, status field and notices. FollowRig does the
 * work when the reading's serial has changed, then compares the status field with the screen in
 * any case. RigState remembers what was last followed and announced, so a repeated reading neither
 * moves the program again nor repeats a notice. FollowRigForLogging runs the same step after
 * asking for a fresh reading, and must come before FrequencyForQso so that the band and the
 * frequency agree.
 */
#include "rig/rig_follow.h"

#include <string>
#include <vector>

#include "actions/band_mode.h"
#include "display/call_checks.h"
#include "display/operating_screen.h"
#include "rules/band_limits.h"
#include "rules/bands.h"
#include "screen/screen_kit.h"

namespace kolvarn {
namespace {

// "7025.3 kHz": tenths of a kHz, cut (not rounded) as the radio's display does.
std::string Khz(uint64_t hz) { return std::to_string(hz / 1000) + "." + std::to_string(hz % 1000 / 100) + " kHz"; }

// "10.116 MHz".
std::string Mhz(uint64_t hz) {
  std::string khz = std::to_string(hz % 1000000 / 1000);
  // Leading zeros keep the decimals right: 7005300 Hz leaves "5" here, which becomes "005" and
  // gives "7.005 MHz".
  khz.insert(0, 3 - khz.size(), '0');
  return std::to_string(hz / 1000000) + "." + khz + " MHz";
}

// The text is cut or padded to exactly kRigStatusWidth characters; ShowStatus relies on this when
// it compares cell by cell.
void SetStatus(RigState& rig, std::string text, int colour) {
  if (text.size() > static_cast<size_t>(kRigStatusWidth)) text.resize(kRigStatusWidth);
  text.resize(kRigStatusWidth, ' ');
  rig.Status = std::move(text);
  rig.StatusColour = colour;
}

// Draws the status field when the screen does not show it (a redrawn screen, a news).
void ShowStatus(Program& p, const RigState& rig) {
  if (rig.Status.empty()) return;
  TextScreen& s = p.screen;
  bool shown = true;
  for (int x = 0; shown && x < kRigStatusWidth; ++x) {
    const TextScreen::Cell& c = s.At(area::kRigStatus.x1 + x, area::kRigStatus.y1);
    shown = c.ch == static_cast<uint8_t>(rig.Status[static_cast<size_t>(x)]) && c.fg == rig.StatusColour &&
            c.bg == role::kStatusBackground;
  }
  if (shown) return;
  KeepScreenState keep(s);
  DrawRigStatus(p);
}

}  // namespace

int ContestModeOf(RigMode mode) {
  switch (mode) {
    case RigMode::kCw:
    case RigMode::kCwReverse:
      return kCw;
    case RigMode::kUsb:
    case RigMode::kLsb:
      return kSsb;
    default:
      return 0;
  }
}

bool FollowRig(Program& p) {
  RigState& rig = p.rig;
  bool moved = false;
  if (p.platform.rig.Serial() != rig.LastSerial) {
    const RigReading now = p.platform.rig.Latest();
    // The serial comes from the reading itself, so one that arrived after the check above is not
    // handled a second time.
    rig.LastSerial = now.serial;
    switch (now.state) {
      case RigReading::State::kNone:
        rig.Status.clear();
        break;
      case RigReading::State::kWaiting:
        SetStatus(rig, "RADIO ...", role::kRigWaiting);
        break;
      case RigReading::State::kFault:
        SetStatus(rig, "NO RADIO: MANUAL", role::kRigFault);
        // Forgetting the followed band and mode makes the first good reading after a fault count
        // as news, even if the radio has not moved.
        rig.FollowedBand = 0;
        rig.FollowedMode = 0;
        if (!rig.FaultShown) {
          rig.FaultShown = true;
          ShowBriefNotice(p, "Radio: " + now.fault);
        }
        break;
      case RigReading::State::kOk: {
        rig.FaultShown = false;
        if (now.keyer_fault != rig.KeyerFaultShown) {
          rig.KeyerFaultShown = now.keyer_fault;
          if (!now.keyer_fault.empty()) ShowBriefNotice(p, "Radio: " + now.keyer_fault);
        }
        const int band = ContestBandOf(now.frequency_hz);
        if (band == 0) {
          SetStatus(rig, "RIG " + Khz(now.frequency_hz), role::kRigOutsideBands);
          // -1 marks "outside the contest bands": the notice comes once per excursion, and coming
          // back to any band counts as a move.
          if (rig.FollowedBand != -1) {
            rig.FollowedBand = -1;
            ShowBriefNotice(p, Mhz(now.frequency_hz) + " is no contest band: band stays " +
                          std::string(ShortBandLabel(p.setup.Band)));
          }
        } else {
          SetStatus(rig, "RIG " + Khz(now.frequency_hz), role::kRigFollowed);
          // Compared with the band last followed, not the program's: if the radio stays on band 3
          // and the operator picks band 4, band 4 stays until the radio changes band.
          if (band != rig.FollowedBand) {
            rig.FollowedBand = band;
            if (band != p.setup.Band) {
              SetBand(p, band);
              moved = true;
            }
          }
        }
        const int mode = ContestModeOf(now.mode);
        if (mode != 0 && mode != rig.FollowedMode) {
          rig.FollowedMode = mode;
          if (mode != p.setup.Mode) {
            SetMode(p, mode);
            moved = true;
          }
        }
        break;
      }
    }
  }
  ShowStatus(p, rig);
  return moved;
}

void FollowRigForLogging(Program& p) {
  Rig& radio = p.platform.rig;
  // Only a radio that answers is asked: a fault or no radio costs no wait.
  if (p.setup.LoggingMode != kOperating || radio.Latest().state != RigReading::State::kOk) return;
  // Taken before the request, so that a reading asked for earlier does not end the wait.
  const uint64_t now = p.platform.timer.NowUs();
  radio.RequestReading();
  radio.AwaitReadingAskedSince(now, now + kFreshReadingWaitUs);
  const uint8_t loop = p.op.LoopState;
  if (FollowRig(p)) {
    // The worked column depends on band and mode, so the dupe mark would go to the old band
    // without this: band 3 with mode 1 gives column 15.
    p.contest.WorkedColumn = static_cast<uint8_t>(WorkedColumnOf(p.setup.Band, p.setup.Mode));
  }
  p.op.LoopState = loop;
}

uint64_t FrequencyForQso(Program& p) {
  const RigReading now = p.platform.rig.Latest();
  if (now.state != RigReading::State::kOk) return 0;
  return ContestBandOf(now.frequency_hz) == p.setup.Band ? now.frequency_hz : 0;
}

}  // namespace kolvarn
