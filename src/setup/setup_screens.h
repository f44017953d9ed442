// The title screen, the greeting panel and one screen per setting. The screens
// share one full screen: each draws its label and field on its own rows and, on
// leaving, leaves the accepted value in white on black. Each sets
// p.progress.SetupState to the next screen (or 20 for the previous setup) and
// reads p.progress.SetupScore to decide whether Ctrl+Enter is accepted.
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "model/key_table.h"
#include "model/program.h"

namespace kolvarn {

inline constexpr int kPreviousSetup = 20;

extern const std::array<std::string_view, 15> kEntryCategories;
extern const std::array<std::string_view, 2> kLoggingModeTexts;
extern const std::array<std::string_view, 7> kCwPortTexts;

void ShowTitleScreen(Program& p);
void ShowGreeting(Program& p);
// The start's notices (p.start_notices) in one box that waits for nothing;
// ClearStartNotices takes it away once a key has been typed.
void ShowStartNotices(Program& p);
void ClearStartNotices(Program& p);

void StationScreen(Program& p);
void EntryScreen(Program& p);
void NameScreen(Program& p);
void EmailScreen(Program& p);
void AddressScreen(Program& p);
void LoggingScreen(Program& p);
void CwPortScreen(Program& p);

// The setup screens' key tables, for the checks of every mode's keys.
std::vector<ModeKeyRows> SetupKeyTables();

}  // namespace kolvarn
