// Placeholder until replay lands.
#include "logfile/replay.h"

namespace kolvarn {

void ReplayLog(Program&, std::string_view, std::string&) {}

}  // namespace kolvarn
