// What the station's PCs tell each other a few times a second as plain (not
// stored) messages: each PC's status (who operates it, band, mode, frequency,
// running or search-and-pounce, its rate, its UTC), and short talk between
// operators. Encoding, checking and the pure logic over them: the roster of
// PCs, who is gone, who already runs on a band, whose clock is off.
//
// A status line: kolvarn 1|ST|NAME|OPERATOR|BAND|MODE|FREQ|RUN|Q10|Q60|UTC
// A talk line:   kolvarn 1|TK|NAME|TO|TEXT   (TO: a PC's name, or * for all)
// Fields are escaped as station events are (%XX); every field is checked and
// a line that fails anywhere gives nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/station_roster.h"
#include "platform/platform.h"

namespace kolvarn {

inline constexpr std::string_view kStatusTopic = "status";
inline constexpr std::string_view kTalkTopic = "talk";
// Longer lines are refused unread.
inline constexpr size_t kMaxAnnouncementText = 300;
// A talk text is cut to this many characters.
inline constexpr size_t kMaxTalkText = 60;
// A PC not heard for this long is shown as gone.
inline constexpr uint64_t kGoneAfterUs = 10'000'000;
// A clock further off than this from ours is warned of.
inline constexpr int64_t kClockToleranceS = 2;

struct TalkMessage {
  std::string From;
  std::string To;    // a PC's name, or "*" for every PC
  std::string Text;  // printable, at most kMaxTalkText
  bool operator==(const TalkMessage&) const = default;
};

// Seconds since 1970 for a UTC date and time (the proleptic Gregorian calendar).
int64_t UtcSecondsOf(const DateTime& t);

std::string EncodeStatus(const PcStatus& status);
std::optional<PcStatus> DecodeStatus(std::string_view text);

// What is typed becomes a message: control characters dropped, cut to kMaxTalkText.
std::string CleanTalkText(std::string_view typed);
std::string EncodeTalk(const TalkMessage& talk);
std::optional<TalkMessage> DecodeTalk(std::string_view text);

// Takes a status heard at `now_us` while our clock read `our_utc`: the PC's
// row is added or replaced. A status naming ourselves is ignored.
void NoteStatus(Roster& roster, const PcStatus& status, uint64_t now_us, int64_t our_utc, std::string_view us);

bool IsGone(const RosterEntry& pc, uint64_t now_us);

// The PC (not gone) already running on this band and mode; empty when none.
std::string RunningOn(const Roster& roster, int band, int mode, uint64_t now_us);

// The PCs (not gone) whose clock is more than kClockToleranceS off ours.
std::vector<std::string> ClocksOff(const Roster& roster, uint64_t now_us);

}  // namespace kolvarn
