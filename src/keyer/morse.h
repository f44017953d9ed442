// The Morse table and the fifteen CW messages (Texts.lst).
#pragma once

#include <string>
#include <string_view>

#include "model/key_table.h"
#include "model/program.h"

namespace kolvarn {

inline constexpr int kMessageSlots = 15;
inline constexpr size_t kMessageMax = 18;

void BuildMorseTable(MorseTable& table);
// The pattern of a character, empty when it has no Morse form.
std::string_view MorsePattern(const MorseTable& table, uint8_t ch);

// Slot 15 = slot 5, a blank, slot 2, cut to 18 characters.
void DeriveInsMessage(CwMessages& messages);
// Reads slots 1..14 from the text of Texts.lst (slot 15 untouched).
void ParseCwMessages(std::string_view content, CwMessages& messages);
// The whole Texts.lst as the editor writes it: 18 lines ended by CR LF.
std::string FormatCwMessages(const CwMessages& messages);

void LoadCwMessages(Program& p);
void EditCwMessages(Program& p);
// The message editor's key table, for the checks of every mode's keys.
ModeKeyRows MessageEditorKeyTable();

}  // namespace kolvarn
