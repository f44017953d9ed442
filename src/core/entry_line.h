// Editing operations of the QSO entry line, shared by the dispatcher, the
// time entry and the sender.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "model/program.h"

namespace kolvarn {

// The received number after Alt+I, or nothing when the field does not hold a
// whole number or the next one would not fit the field.
std::optional<std::string> NextReceivedNumber(std::string_view rcvd);

// Keys of the entry line whose actions the dispatcher looks up.
void EmptyActiveField(Program& p);           // Esc
void EmptyBothFields(Program& p);            // Alt+W
void DeleteAtCursor(Program& p);             // Del
void CallAndNumberToReceived(Program& p);    // Ins
void IncrementReceivedNumber(Program& p);    // Alt+I
void LogOrSwitchField(Program& p);           // F12
void LogOrMoveWithoutSending(Program& p);    // Ctrl+Enter
void CursorHome(Program& p);
void CursorLeft(Program& p);
void CursorRight(Program& p);
void CursorEnd(Program& p);

// "not logged" beside the entry line when Esc stopped the TU of a logging
// key, until the next key.
void ShowNotLogged(Program& p);
void HideNotLogged(Program& p);

// "+" and "-": send the message (CW), complete a lone call from the
// prediction while RcvdAutoFill allows, and log a complete entry.
void PlusAction(Program& p, int message, bool search_and_pounce_after_logging);
// The rule after a queued "+": as PlusAction's completion, but a lone call is
// completed by any non-empty prediction.
void QueuedPlusRule(Program& p);

// Keys of the entry line that are served while sending too.
void ToggleNeededMult(Program& p);  // Ctrl+C
void DeleteLeft(Program& p);        // Backspace
void SwitchField(Program& p);       // Tab, space
void ToggleSidetone(Program& p);    // Ctrl+S
void InsertChar(Program& p, char ch);

}  // namespace kolvarn
