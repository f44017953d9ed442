// Sending a message: the sender drives the transmitter of the current mode and
// serves the keys typed while it sends.
#pragma once

#include <cstdint>
#include <string_view>

#include "model/key_table.h"
#include "model/program.h"

namespace kolvarn {

// Sends text through the mode's transmitter, in OPERATING only. The keys typed
// meanwhile are served as they come by the type_ahead table, which the caller
// gives; with none they wait for the end of the message. `slot` is the stored
// message the text is (its recording in SSB).
void SendMessage(Program& p, std::string_view text, KeyTable type_ahead, int slot = msg::kNoSlot);
// The message that precedes logging the QSO on the entry line (TU): the keys
// typed meanwhile that would edit the entry line are held for the line after
// it, so the QSO logged is the one the operator sent TU to.
void SendMessageBeforeLogging(Program& p, std::string_view text, KeyTable type_ahead, int slot = msg::kNoSlot);
// Serves the held keys into the entry line as it stands: the next one once the
// QSO is logged, or the same one when it was not.
void ServeHeldEntryKeys(Program& p, KeyTable keys);
// The CW going out, shown as it is keyed: a back end tells each character (a
// blank for a word gap) as it starts; the text goes when the sending ends.
void ShowKeyed(Program& p, char c);
void ClearKeyed(Program& p);
// Esc while sending: the message ends at its next step, and is silent at once;
// nothing queued behind it goes out.
void StopSendingNow(Program& p);
// Serves one waiting key between the timed steps of a message, by the table
// the message was given; any plain key ends auto-CQ.
void HandleKeyWhileSending(Program& p);
// The same for an input already read (NextInputFor the message's table): a
// key, or news that table has a row for.
void ServeInputWhileSending(Program& p, Key in);

}  // namespace kolvarn
