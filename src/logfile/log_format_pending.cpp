// Placeholder until the log file format lands.
#include "logfile/log_format.h"

namespace kolvarn {

std::string LogFileName(const StationSetup& setup) { return setup.OwnCall; }
void WriteLogHeader(Program&) {}
std::string FormatLogHeader(const StationSetup&) { return {}; }
void ReadLogHeader(Program&) {}
int BandFromLabel(std::string_view) { return 1; }
void AskSentExchange(Program&) {}

}  // namespace kolvarn
