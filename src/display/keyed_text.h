// The CW going out, as it is keyed: on the log frame's bottom line while a
// message or the keyboard sender sends, the frame line again at rest.
#pragma once

#include "model/program.h"

namespace kolvarn {

// SenderState::KeyedText, its last characters when it is longer than the
// place; the plain frame line when it is empty.
void DrawKeyedText(const Program& p);

}  // namespace kolvarn
