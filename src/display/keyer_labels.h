// The keyer's labels on the status lines: ENTER style, CQ / search-and-pounce,
// AUTO, the sender in use (lit while CW goes out) and the speed.
#pragma once

#include "model/program.h"

namespace kolvarn {

void ShowEnterStyle(const Program& p);
// "  CQ  " or "Search" (ZOTA style only).
void DrawCqLabel(const Program& p);
// The sender in use, yellow on red while a message or a keyboard character
// goes out (SenderState::SignLit): an operator who cannot hear the sidetone
// sees when typing would still land in the QSO being sent.
void DrawSenderLabel(const Program& p);
void ShowAutoLabel(const Program& p, bool running);
// The speed step's label ("30 WpM"); a step out of range shows the default.
void DrawSpeed(const Program& p);

}  // namespace kolvarn
