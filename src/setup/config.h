// MOLV.ini: the four-line settings file read at start-up and written at quit.
// Depends only on the settings record, so the quit dialog and the setup
// sequence can both use it.
#pragma once

#include <string>
#include <string_view>

#include "model/records.h"

namespace kolvarn {

inline constexpr const char* kConfigFileName = "MOLV.ini";

// Applies the lines of a MOLV.ini text to the settings; each accepted own call,
// logging mode and CW port raises the score by one. Fields that do not hold an
// accepted value leave their setting unchanged.
void ParseConfiguration(std::string_view content, StationSetup& setup, int& score);
// The four CR LF lines that SaveConfiguration writes.
std::string FormatConfiguration(const StationSetup& setup);

// Reads MOLV.ini from the current directory; a missing or unreadable file changes nothing.
void ReadConfiguration(StationSetup& setup, int& score);
// Rewrites MOLV.ini durably (a crash leaves the old or the new file, never a torn one).
void SaveConfiguration(const StationSetup& setup);

}  // namespace kolvarn
