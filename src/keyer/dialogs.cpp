#include "keyer/dialogs.h"

#include <string>
#include <string_view>

#include "platform/keys.h"

namespace kolvarn {

namespace {

uint8_t Upper(uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 32) : c; }
bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }

void NormalColours(TextScreen& s) {
  s.TextBackground(7);
  s.TextColor(1);
}

// The status line after a dialog: black, with the half-baud note when it is on.
void RestoreStatusLine(TextScreen& s, int x1, int foreground, bool half_baud,
                       std::string_view note) {
  ClearWindow(s, x1, 21, 79, 21, 0, foreground);
  if (half_baud) s.Write(note);
  NormalColours(s);
}

void DigitDialog(Program& p, char digit, std::string_view accepted, char& setting,
                 bool half_baud) {
  TextScreen& s = p.screen;
  s.TextColor(0);
  s.Window(55, 21, 79, 21);
  s.ClrScr();
  s.Write(std::string(" Send \"") + digit + "\" as \" \" (+Esc)");
  for (;;) {
    s.Window(69, 21, 70, 21);
    s.WriteChar(static_cast<uint8_t>(setting));
    s.GotoXY(1, 1);
    const uint8_t c = Upper(p.platform.keyboard.ReadKey());
    if (c == 0) {
      p.platform.keyboard.ReadKey();
      continue;
    }
    if (c == key::kEnter || c == key::kEsc) break;
    if (accepted.find(static_cast<char>(c)) != std::string_view::npos) {
      setting = static_cast<char>(c);
    }
  }
  RestoreStatusLine(s, 55, 3, half_baud, " Half-baud sending");
}

// Cursor movement shared by the two text dialogs; true when the key was one of them.
bool MoveCursor(uint8_t scan, std::string& text, size_t& cursor) {
  switch (scan) {
    case key::kHome: cursor = 1; return true;
    case key::kLeft: if (cursor > 1) --cursor; return true;
    case key::kRight: if (cursor <= text.size()) ++cursor; return true;
    case key::kEnd: cursor = text.size() + 1; return true;
    case key::kDel: if (cursor <= text.size()) text.erase(cursor - 1, 1); return true;
    default: return false;
  }
}

void Backspace(std::string& text, size_t& cursor) {
  if (cursor > 1) {
    --cursor;
    text.erase(cursor - 1, 1);
  }
}

}  // namespace

void SendZeroAsDialog(Program& p, bool half_baud) {
  DigitDialog(p, '0', "0OT", p.setup.SendZeroAs, half_baud);
}

void SendOneAsDialog(Program& p, bool half_baud) {
  DigitDialog(p, '1', "1A", p.setup.SendOneAs, half_baud);
}

void SendNineAsDialog(Program& p, bool half_baud) {
  DigitDialog(p, '9', "9N", p.setup.SendNineAs, half_baud);
}

void PttDelayDialog(Program& p, bool half_baud) {
  TextScreen& s = p.screen;
  Keyboard& kb = p.platform.keyboard;
  ClearWindow(s, 56, 21, 79, 21, 0, 15);
  s.Write("  PTT delay =    Ms");
  std::string text = std::to_string(p.setup.PttDelay);
  size_t cursor = text.size() + 1;
  for (bool done = false; !done;) {
    s.Window(70, 21, 72, 21);
    s.ClrScr();
    s.Write(text);
    s.GotoXY(static_cast<int>(cursor), 1);
    const uint8_t c = kb.ReadKey();
    if (IsDigit(c)) {
      if (text.size() < 2) {
        text.insert(cursor - 1, 1, static_cast<char>(c));
        ++cursor;
      }
    } else if (c == key::kBackspace) {
      Backspace(text, cursor);
    } else if (c == key::kEnter || c == key::kEsc) {
      done = true;
    } else if (c == 0) {
      const uint8_t scan = kb.ReadKey();
      if (scan == key::kAltX) done = true;
      else MoveCursor(scan, text, cursor);
    }
  }
  p.setup.PttDelay = text.empty() ? 0 : static_cast<uint8_t>(std::stoi(text));
  RestoreStatusLine(s, 56, 7, half_baud, "Half-baud sending");
}

void AutoCqPauseDialog(Program& p, bool half_baud) {
  TextScreen& s = p.screen;
  Keyboard& kb = p.platform.keyboard;
  ClearWindow(s, 56, 21, 79, 21, 0, 15);
  s.Write("AUTO-CQ pause =   Sec");
  std::string text = std::to_string(p.keyer.AutoCqPause / 10);
  for (bool done = false; !done;) {
    s.Window(72, 21, 73, 21);
    s.ClrScr();
    s.Write(text);
    s.GotoXY(1, 1);
    const uint8_t c = kb.ReadKey();
    if (c >= '1' && c <= '9') {
      text.assign(1, static_cast<char>(c));
    } else if (c == key::kEnter || c == key::kEsc) {
      done = true;
    } else if (c == 0 && kb.ReadKey() == key::kAltX) {
      done = true;
    }
  }
  p.keyer.AutoCqPause = static_cast<uint8_t>(std::stoi(text) * 10);
  RestoreStatusLine(s, 56, 7, half_baud, "Half-baud sending");
}

void SentNumberDialog(Program& p) {
  TextScreen& s = p.screen;
  Keyboard& kb = p.platform.keyboard;
  s.TextColor(4);
  std::string text = p.setup.SentNumber;
  size_t cursor = text.size() + 1;
  for (;;) {
    s.Window(33, 21, 37, 21);
    s.ClrScr();
    s.Write(text);
    s.GotoXY(static_cast<int>(cursor), 1);
    const uint8_t c = Upper(kb.ReadKey());
    bool finish = false;
    if (IsDigit(c)) {
      if (text.size() < 4 && cursor <= 4) {
        text.insert(cursor - 1, 1, static_cast<char>(c));
        ++cursor;
      }
    } else if (c >= 'A' && c <= 'Z') {
      // A letter exchange is a two-letter oblast code.
      if (text.size() < 2 && cursor <= 2) {
        text.insert(cursor - 1, 1, static_cast<char>(c));
        ++cursor;
      }
    } else if (c == key::kBackspace) {
      Backspace(text, cursor);
    } else if (c == key::kEsc) {
      if (text.empty()) text = p.setup.SentNumber;
      finish = true;
    } else if (c == key::kEnter) {
      finish = true;
    } else if (c == 0) {
      const uint8_t scan = kb.ReadKey();
      if (scan == key::kAltX || scan == key::kIns || scan == key::kAltIns) {
        finish = true;
      } else {
        MoveCursor(scan, text, cursor);
      }
    }
    if (finish && !text.empty()) break;
  }
  p.setup.SentNumber = text;
  uint16_t serial = 0;
  bool numeric = true;
  for (char ch : text) numeric = numeric && IsDigit(static_cast<uint8_t>(ch));
  if (numeric) serial = static_cast<uint16_t>(std::stoi(text));
  p.op.SentSerial = serial;
  s.TextColor(1);
}

}  // namespace kolvarn
