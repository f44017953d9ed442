// Short messages between the station's operators: who a message is for, what
// the editor's text sends, and the history they are kept in.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/station_roster.h"
#include "model/talk_state.h"
#include "station/station_status.h"

namespace kolvarn {

// Shown on this PC: to every PC or to this one by name, and not our own.
bool TalkIsForUs(const TalkMessage& m, std::string_view us);

// The addresses the editor offers, in turn: every PC first, then the
// roster's PCs not gone, in the roster's order.
std::vector<std::string> TalkTargets(const Roster& roster, uint64_t now_us);

// The message the editor's text makes, from `us` to `to` (kTalkToAll or a
// PC's name). A first word naming one of `pcs`, or ALL, with a colon right
// after it ("RUN2: K3LR calling you") addresses the message instead and is
// not sent; names are matched whatever their case. The text is cleaned as
// CleanTalkText does, blanks at either end dropped; nothing when it is empty.
std::optional<TalkMessage> AddressTalk(std::string_view us, std::string_view to, std::string_view typed,
                                       const std::vector<std::string>& pcs);

// Adds a line to the history; beyond kTalkHistoryLength the oldest goes.
void KeepTalk(TalkState& talk, TalkLine line);

}  // namespace kolvarn
