// The station's PCs as this PC knows them: each one's last status, when it
// came, and what this PC last told the others of itself.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kolvarn {

struct PcStatus {
  std::string Station;   // the PC's name
  std::string Operator;  // a call
  int Band = 0;          // 1..6, 0: outside the contest bands
  int Mode = 0;          // 1 CW, 2 SSB
  uint64_t FrequencyHz = 0;  // 0: no radio
  bool Running = false;      // calling CQ
  int Qsos10 = 0;            // QSOs in the last 10 and 60 minutes
  int Qsos60 = 0;
  int64_t UtcSeconds = 0;    // the sender's clock when it sent, seconds since 1970
  bool operator==(const PcStatus&) const = default;
};

// One line of the station panel as drawn: its text and colour.
struct PanelLine {
  std::string Text;
  int Colour = 0;
  bool operator==(const PanelLine&) const = default;
};

// The station's PCs as last heard, ours left out.
struct RosterEntry {
  PcStatus Status;
  uint64_t HeardUs = 0;      // our Timer's clock when its last status came
  int64_t ClockOffsetS = 0;  // its UTC minus ours at that moment
};
using Roster = std::vector<RosterEntry>;  // in the order first heard

struct StationRosterState {
  Roster Pcs;
  // Our status as last announced (its clock left out) and when (Timer, us).
  bool Announced = false;
  PcStatus LastAnnounced;
  uint64_t AnnouncedUs = 0;
  // Our QSOs in the last 10 and 60 minutes, as last announced.
  int OwnQsos10 = 0;
  int OwnQsos60 = 0;
  // The station panel holds the right-hand column; its lines as last drawn.
  bool PanelShown = false;
  std::vector<PanelLine> PanelLines;
  // ONE_SIGNAL_PER_BAND: a band or mode key is refused where another PC runs.
  bool OneSignalPerBand = false;
  // When a clock off the station's was last warned of (Timer, us).
  bool ClockWarned = false;
  uint64_t ClockWarnedUs = 0;
  std::vector<std::string> ClockWarnedOf;  // the PCs it named ("" for ours)
  // The band and mode last checked for another PC running there.
  int CheckedBand = 0;
  int CheckedMode = 0;
};

}  // namespace kolvarn
