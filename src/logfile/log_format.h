// The contest log file: its name, head section, QSO line and summary line,
// the head reader, band labels and the "Sent Nr:" prompt.
#pragma once

#include <string>
#include <string_view>

#include "core/program.h"

namespace kolvarn {

std::string LogFileName(const StationSetup& setup);  // base name, no extension
void WriteLogHeader(Program& p);
// The head section, CR LF lines, up to and including "<START-OF-LOG>".
std::string FormatLogHeader(const StationSetup& setup);
void ReadLogHeader(Program& p);
int BandFromLabel(std::string_view label);
void AskSentExchange(Program& p);

}  // namespace kolvarn
