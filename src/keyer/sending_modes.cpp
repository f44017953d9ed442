/*
 * Decides what gets sent and when: the messages behind Enter, the repeated automatic call and the
 * live keyboard sender, with the labels and speed display that go with them. Keying itself is left
 * to SendMessage and SendKeyboardCharacter. The parts communicate through shared state in Program:
 * StopSending ends a message or the automatic call, EnterCount remembers how far a contact has
 * come, and LoopState is set to kLog when the entry is ready to be logged. While a message goes
 * out with type-ahead, key handling can change the entry line, so it is examined again afterwards.
 */
#include "keyer/sending_modes.h"

#include <algorithm>
#include <string>

#include "core/clock.h"
#include "core/dispatch.h"
#include "core/logging.h"
#include "keyer/sender.h"
#include "logfile/quit.h"
#include "platform/keys.h"
#include "rules/call_analysis.h"

namespace kolvarn {

namespace {

uint8_t Upper(uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 32) : c; }

// Writes a label at a screen position in the given colour on black.
void Label(TextScreen& s, int x, int y, int colour, std::string_view text) {
  // A full-screen window makes x and y screen coordinates. The window and the black background
  // stay set on return, so the normal colours have to be restored after the last label.
  s.Window(1, 1, 80, 25);
  s.TextBackground(0);
  s.TextColor(colour);
  s.GotoXY(x, y);
  s.Write(text);
}

void NormalColours(TextScreen& s) {
  s.TextBackground(7);
  s.TextColor(1);
}

void ShowCqLabel(Program& p) {
  if (p.keyer.CqMode) {
    // Both labels are six characters wide, so each fully overwrites the other.
    Label(p.screen, 67, 24, 15, "  CQ  ");
  } else {
    Label(p.screen, 67, 24, 7, "Search");
  }
}

void ShowAutoLabel(Program& p, bool running) {
  Label(p.screen, 59, 24, running ? 15 : 3, "AUTO");
  NormalColours(p.screen);
}

void MoveToRcvd(Program& p) {
  EntryLine& e = p.entry;
  // The analysis comes before the fill because the predicted oblast is read from the contest state
  // handed to it.
  AnalyseCall(p.screen, p.contest, p.ref, e.Call, p.op.NeededMultOn);
  if (e.RcvdAutoFill) e.Rcvd = p.contest.Analysis.PredictedOblast;
  e.ActiveField = 2;
  TextScreen& s = p.screen;
  s.Window(38, 21, 42, 21);
  NormalColours(s);
  s.ClrScr();
  s.Write(e.Rcvd);
  e.Cursor = static_cast<uint8_t>(e.Rcvd.size() + 1);
}

void Send(Program& p, int slot) { SendMessage(p, p.messages.Slot[slot], true); }

void HideHelp(Program& p) {
  TextScreen& s = p.screen;
  p.help.HelpVisible = false;
  // From column 55, where the panel starts: clearing from 57 would leave two
  // columns of it standing.
  ClearWindow(s, 55, 1, 80, 1, 0, 7);
  // Screen column 68 is column 14 of a window that starts at 55.
  s.GotoXY(68 - 55 + 1, 1);
  s.Write("Alt+H = HELP");
  ClearWindow(s, 55, 2, 80, 18, 1, 1);
}

}  // namespace

void ShowEnterStyle(Program& p) {
  TextScreen& s = p.screen;
  if (p.keyer.EnterStyle == kZota) {
    Label(s, 70, 25, 15, "ZOTA");
    Label(s, 75, 24, 7, "F11");
    ShowCqLabel(p);
  } else {
    Label(s, 67, 24, 7, "      ");
    Label(s, 70, 25, 15, "BRIK");
    Label(s, 75, 24, 7, "   ");
  }
  NormalColours(s);
}

void SetCqMode(Program& p, bool on) {
  // SendMessage asks for a mode change when a text contains TEST or DE; in the other Enter style
  // the request is ignored and the label area stays blank.
  if (p.keyer.EnterStyle != kZota) return;
  p.keyer.CqMode = on;
  ShowCqLabel(p);
  NormalColours(p.screen);
}

void ShowSenderMode(Program& p, bool keyboard) {
  if (keyboard) {
    Label(p.screen, 55, 22, 15, " KeyBoard sender:");
  } else {
    Label(p.screen, 55, 22, 3, " FuncKeys sender:");
  }
  NormalColours(p.screen);
}

// Direction 1 goes to a lower, faster step and 2 to a higher, slower one, stopping at either end.
// Any other value only checks and redraws the current step.
void ChangeSpeed(Program& p, int direction) {
  uint8_t& speed = p.setup.SpeedIndex;
  if (direction == 1 && speed > 1) --speed;
  if (direction == 2 && speed < kSlowestStep) ++speed;
  // An index outside the table falls back to 14 before it is used to fetch the label.
  if (speed < 1 || speed > kSlowestStep) speed = 14;
  TextScreen& s = p.screen;
  ClearWindow(s, 73, 22, 80, 22, 0, 3);
  s.Write(std::string(kCwSpeedTable[speed].Label) + " WpM");
  NormalColours(s);
}

void EditSpeed(Program& p) {
  TextScreen& s = p.screen;
  Keyboard& kb = p.platform.keyboard;
  const std::string old_label(kCwSpeedTable[p.setup.SpeedIndex].Label);
  std::string text = old_label;
  size_t cursor = 1;
  s.TextColor(11);
  s.TextBackground(0);
  s.Window(73, 22, 75, 22);
  for (bool done = false; !done;) {
    s.ClrScr();
    s.Write(text);
    s.GotoXY(static_cast<int>(cursor), 1);
    const uint8_t c = kb.ReadKey();
    if (c >= '0' && c <= '9') {
      // A text shorter than the cursor position grows by one digit; otherwise cursor - 1 is a
      // valid index and that digit is replaced.
      if (text.size() < cursor) text.push_back(static_cast<char>(c));
      else text[cursor - 1] = static_cast<char>(c);
      cursor = 2;
    } else if (c == key::kBackspace) {
      cursor = 1;
    } else if (c == key::kEsc) {
      // An erased field gets its old label back on Esc, while Enter or Alt+S leaves it empty and
      // the conversion below is skipped.
      if (text.empty()) text = old_label;
      done = true;
    } else if (c == key::kEnter) {
      done = true;
    } else if (c == 0) {
      switch (kb.ReadKey()) {
        case key::kHome: case key::kLeft: cursor = 1; break;
        case key::kRight: case key::kEnd: cursor = 2; break;
        case key::kDel: if (cursor <= text.size()) text.erase(cursor - 1, 1); break;
        case key::kAltS: done = true; break;
        default: break;
      }
    }
  }
  if (!text.empty()) {
    int wpm = std::stoi(text);
    if (wpm % 2 == 1) --wpm;
    // Both limits are even, so the result stays even after the rounding above: 7 gives 6, 49 gives
    // 48 and 2 is raised to 6.
    wpm = std::clamp(wpm, 6, 48);
    for (int step = 1; step <= kSlowestStep; ++step) {
      // cppcheck-suppress containerOutOfBounds  ; the table has kSlowestStep + 1 entries
      if (kCwSpeedTable[step].Label == std::to_string(wpm)) {
        p.setup.SpeedIndex = static_cast<uint8_t>(step);
      }
    }
  }
  // Redisplayed in every case, so an abandoned edit leaves no half text behind.
  ChangeSpeed(p, 0);
}

// Codes 0 to 3 and 4 to 7 run in parallel with different message slots. Only 3 and 7 can lead to
// logging; 1 and 5 move on to the received field once the call has three characters, and 2 and 6
// go back to the call field. Messages are sent only in the ZOTA style.
void HandleEnterKey(Program& p) {
  EntryLine& e = p.entry;
  const bool zota = p.keyer.EnterStyle == kZota;
  const bool cw_zota = zota && p.setup.Mode == kCw;
  const int code = EntryFillCode(p);
  switch (code) {
    case 0:
      if (zota) {
        Send(p, 4);
        e.EnterCount = 0;
      }
      break;
    case 1:
      if (zota) {
        Send(p, 4);
        ++e.EnterCount;
      }
      if (e.Call.size() >= 3) MoveToRcvd(p);
      break;
    case 2:
      if (zota) {
        Send(p, 4);
        ++e.EnterCount;
      }
      e.ActiveField = 1;
      e.Cursor = 1;
      break;
    case 3:
      if (!CallLooksValid(p)) break;
      if (cw_zota) {
        // The slot is chosen from the count before sending. With texts holding neither TEST nor
        // DE, the first Enter sends slot 4 and makes the count 1; the second sends slot 2, makes
        // it 2 and passes the test for logging. SendMessage itself sets the count to 1 for a text
        // with DE.
        Send(p, e.EnterCount > 0 ? 2 : 4);
        ++e.EnterCount;
      } else {
        // Without CW messages to step through, 2 passes the test below at once, so a single Enter
        // logs.
        e.EnterCount = 2;
      }
      if (e.ActiveField == 1) {
        AnalyseCall(p.screen, p.contest, p.ref, e.Call, p.op.NeededMultOn);
      }
      // The fill code is fetched again because the entry may have been edited while the message
      // went out.
      if (EntryFillCode(p) == 3 && e.EnterCount > 1) p.op.LoopState = kLog;
      break;
    case 4:
      if (zota) {
        Send(p, 1);
        e.EnterCount = 0;
      }
      break;
    case 5:
      if (zota) {
        if (e.IsDupe) {
          // A dupe gets slot 8 and leaves the count alone, so the exchange does not advance.
          Send(p, 8);
        } else {
          Send(p, 15);
          ++e.EnterCount;
        }
      }
      if (e.Call.size() >= 3) MoveToRcvd(p);
      break;
    case 6:
      if (zota) {
        Send(p, 15);
        ++e.EnterCount;
      }
      e.ActiveField = 1;
      e.Cursor = static_cast<uint8_t>(e.Call.size() + 1);
      break;
    case 7:
      if (!CallLooksValid(p)) break;
      if (cw_zota) {
        Send(p, e.EnterCount > 0 ? 11 : 15);
        ++e.EnterCount;
      } else {
        e.EnterCount = 2;
      }
      if (EntryFillCode(p) == 7 && e.EnterCount > 1) p.op.LoopState = kLog;
      break;
    default:
      break;
  }
  // Once something stands in the received field, MoveToRcvd must no longer replace it with a
  // prediction.
  if (!e.Rcvd.empty()) e.RcvdAutoFill = false;
}

void RunAutoCq(Program& p) {
  KeyerState& k = p.keyer;
  Keyboard& kb = p.platform.keyboard;
  Timer& timer = p.platform.timer;
  // Set before the first call, because HandleKeyWhileSending reads it to let typed keys and queued
  // messages end the calling.
  k.AutoCqRunning = true;
  ShowAutoLabel(p, true);
  if (k.EnterStyle == kZota) SetCqMode(p, true);
  do {
    SendMessage(p, p.messages.Slot[10], true);
    uint64_t deadline = timer.NowUs();
    for (int i = 0; i < 100 && !k.StopSending; ++i) {
      // The pause is 100 steps of AutoCqPause milliseconds, so 30 gives 3 s. Adding to the
      // deadline instead of waiting from the present keeps the clock and key work from lengthening
      // it.
      deadline += uint64_t{k.AutoCqPause} * 1000;
      timer.WaitUntilUs(deadline);
      UpdateClock(p);
      // Testing StopSending first leaves any keys typed after the stopping one in the queue.
      while (!k.StopSending && kb.KeyPressed()) {
        const uint8_t c = Upper(kb.ReadKey());
        if (c == 0) {
          const uint8_t scan = kb.ReadKey();
          // In the pause only the speed keys act; a function key is dropped
          // (while the call goes out it is queued instead, and ends the calling).
          if (scan == key::kUp) ChangeSpeed(p, 1);
          if (scan == key::kDown) ChangeSpeed(p, 2);
          RestoreEntryCursor(p);
        } else if (c == key::kEsc) {
          k.StopSending = true;
        } else if (c == '*') {
          // This test must precede the range from blank to Z, which contains the asterisk and
          // would stop the calling.
          k.HalfBaud = !k.HalfBaud;
        } else if (c == key::kBackspace || c == key::kTab || c == key::kEnter ||
                   (c >= ' ' && c <= 'Z')) {
          k.StopSending = true;
          p.LastKey = c;
          // The key that ends the calling is also passed to its handler, so the first letter of a
          // typed call is not lost.
          if (KeyHandler handler = p.KeyHandlerTable[c]) handler(p);
        }
      }
    }
  } while (!k.StopSending);
  k.AutoCqRunning = false;
  ShowAutoLabel(p, false);
  RestoreEntryCursor(p);
}

void RunKeyboardSender(Program& p) {
  Keyboard& kb = p.platform.keyboard;
  Timer& timer = p.platform.timer;
  TextScreen& s = p.screen;
  KeyUp(p);  // PTT on for as long as the sender runs
  ShowSenderMode(p, true);
  bool finished = false;
  while (!finished) {
    timer.WaitMs(10);
    UpdateClock(p);
    if (!kb.KeyPressed()) continue;
    const uint8_t c = Upper(kb.ReadKey());
    if (c != 0) {
      if (c == key::kEnter) {
        SendMessage(p, "DE $", false);
      } else if (c == key::kCtrlS) {
        p.keyer.SidetoneOn = !p.keyer.SidetoneOn;
      } else if (c == key::kEsc) {
        finished = true;
      } else if (c == ' ') {
        // Comes on top of the three dot times of silence that SendKeyboardCharacter leaves after a
        // character.
        timer.WaitUntilUs(timer.NowUs() + 6 * DotUs(p.setup.SpeedIndex));
      } else if (c == '+' || c == '=') {
        // Both characters of the key on a US keyboard are accepted here and in the next two
        // branches, so Shift makes no difference. These tests must come before the general one for
        // codes from 34 up.
        SendMessage(p, p.messages.Slot[11], false);
        const int code = EntryFillCode(p);
        if ((code == 3 || code == 7) && !p.keyer.StopSending) {
          p.op.LoopState = kLog;
          finished = true;
        }
      } else if (c == '-' || c == '_') {
        SendMessage(p, p.messages.Slot[12], false);
      } else if (c == '\\' || c == '|') {
        SendMessage(p, p.messages.Slot[13], false);
      } else if (c >= 34) {
        // Codes above 90 are dropped inside the call.
        SendKeyboardCharacter(p, c);
      }
      continue;
    }
    const uint8_t scan = kb.ReadKey();
    switch (scan) {
      case key::kAltH:
        if (p.help.HelpVisible) {
          HideHelp(p);
        } else {
          p.help.HelpVisible = true;
          p.help.HelpScroll = 0;
          ShowHelpPanel(s, p.help);
        }
        break;
      case key::kAltK: finished = true; break;
      case key::kAltQ:
      case key::kAltX: ConfirmQuit(p); break;
      case key::kF1: case key::kF2: case key::kF3: case key::kF4: case key::kF5:
      case key::kF6: case key::kF7: case key::kF8: case key::kF9:
        // Relies on consecutive scan codes: F1 gives slot 1 and F9 gives slot 9.
        SendMessage(p, p.messages.Slot[scan - key::kF1 + 1], false);
        break;
      case key::kUp:
      case key::kAltF10: ChangeSpeed(p, 1); break;
      case key::kDown:
      case key::kAltF9: ChangeSpeed(p, 2); break;
      case key::kPgUp:
        // Scrolling goes in steps of 15 between 0 and 30; this limit prevents a negative offset,
        // and the one for PgDn stops after 30.
        if (p.help.HelpVisible && p.help.HelpScroll > 14) {
          p.help.HelpScroll -= 15;
          ShowHelpPanel(s, p.help);
        }
        break;
      case key::kPgDn:
        if (p.help.HelpVisible && p.help.HelpScroll < 16) {
          p.help.HelpScroll += 15;
          ShowHelpPanel(s, p.help);
        }
        break;
      default: break;
    }
  }
  PttOff(p);
  ShowSenderMode(p, false);
}

}  // namespace kolvarn
