// Operations on the QSO being entered and the number sent with it.
#pragma once

#include <string>

#include "model/program.h"
#include "platform/keys.h"

namespace kolvarn {

// The active field's text, and Home, End, Left, Right or Del on it (false for
// other keys).
std::string& ActiveText(EntryLine& e);
bool EditEntryField(EntryLine& e, Key k);

// delta +1, -1 or 0; keeps SentSerial within 1..9999, sets SentNumber from it
// (a fixed exchange stays as typed) and shows SentNumber.
void StepSentNumber(Program& p, int delta);

// After a QSO is logged: the next QSO's serial. Nothing is drawn; the entry
// line prepared next shows it.
void AdvanceSentSerial(Program& p);

// The entry line after a QSO or at the start: SentNumber shown as the serial
// the log holds next (a serial of 0, from a prompt left at "0", starts at 1).
void ShowSentNumberForNextQso(Program& p);

}  // namespace kolvarn
