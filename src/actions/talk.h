// Talk between the station's operators, with the shared log on: the editor
// that sends a message to every PC or to one (Alt+G), the last messages sent
// and heard (Alt+R), and what this PC takes of the talk on the link.
#pragma once

#include "model/key_table.h"
#include "model/program.h"
#include "platform/station_link.h"

namespace kolvarn {

// The shared log is on: talk has a station to go to.
bool TalkOn(const Program& p);

// The one-line editor on the log frame's bottom line. Tab and Shift+Tab step
// the address through every PC and the roster's PCs; Enter sends, Esc drops
// the text. The entry line and the QSO typed in it are not touched, and the
// row under the editor is put back as it was.
void EditTalk(Program& p);

// The last messages over the top of the screen until a key (which does
// nothing else); the screen is then put back exactly.
void ShowTalkHistory(Program& p);

// A talk announcement from the link: checked, and kept (and queued for the
// notice line) when it is for this PC. False when it is not shown.
bool HearTalk(Program& p, const StationAnnouncement& a);

ModeKeyRows TalkEditorKeyTable();
ModeKeyRows TalkHistoryKeyTable();

}  // namespace kolvarn
