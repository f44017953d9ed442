// Placeholder until log editing lands.
#include "editing/log_editor.h"

namespace kolvarn {

void LogEditor(Program&) {}
void DeleteLastQso(Program&) {}

}  // namespace kolvarn
