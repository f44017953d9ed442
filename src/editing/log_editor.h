// Editing the log afterwards: the log editor and delete-last.
#pragma once

#include "core/program.h"

namespace kolvarn {

void LogEditor(Program& p);
void DeleteLastQso(Program& p);

}  // namespace kolvarn
