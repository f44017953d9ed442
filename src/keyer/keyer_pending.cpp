// Placeholder until the keyer lands.
#include "keyer/dialogs.h"
#include "keyer/morse.h"
#include "keyer/sender.h"
#include "keyer/sending_modes.h"

namespace kolvarn {

// Every body here is empty, so callers link but nothing is keyed, drawn, loaded or stored. Other
// sources define these same functions with working bodies; a program may link only one definition
// of each, so this unit and those sources exclude each other.
void BuildMorseTable(MorseTable&) {}
void LoadCwMessages(Program&) {}
void EditCwMessages(Program&) {}
void SetUpKeyerPort(Program&) {}
void SendMessage(Program&, std::string_view, bool) {}
void KeyDown(Program&) {}
void KeyUp(Program&) {}
void PttOff(Program&) {}
void ShowEnterStyle(Program&) {}
void SetCqMode(Program&, bool) {}
void ShowSenderMode(Program&, bool) {}
void ChangeSpeed(Program&, int) {}
void EditSpeed(Program&) {}
void HandleEnterKey(Program&) {}
void RunAutoCq(Program&) {}
void RunKeyboardSender(Program&) {}
void SendZeroAsDialog(Program&, bool) {}
void SendOneAsDialog(Program&, bool) {}
void SendNineAsDialog(Program&, bool) {}
void PttDelayDialog(Program&, bool) {}
void AutoCqPauseDialog(Program&, bool) {}
void SentNumberDialog(Program&) {}

}  // namespace kolvarn
