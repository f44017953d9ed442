#include "keyer/dialogs.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "actions/keyer_actions.h"
#include "display/keyer_labels.h"
#include "platform/keys.h"
#include "platform/text.h"
#include "screen/line_editor.h"
#include "screen/screen_kit.h"

namespace kolvarn {

namespace {

// The status line after a dialog: black, with the half-baud note when it is on.
void RestoreStatusLine(TextScreen& s, Rect line, int foreground, bool half_baud,
                       std::string_view note) {
  ClearWindow(s, line, role::kStatusBackground, foreground);
  if (half_baud) s.Write(note);
  NormalColours(s);
}

void DigitDialog(Program& p, char digit, std::string_view accepted, char& setting,
                 bool half_baud) {
  TextScreen& s = p.screen;
  s.TextColor(role::kDigitDialog);
  SetWindow(s, area::kStatusLine);
  s.ClrScr();
  s.Write(std::string(" Send \"") + digit + "\" as \" \" (+Esc)");
  for (;;) {
    SetWindow(s, area::kDigitValue);
    s.WriteChar(static_cast<uint8_t>(setting));
    GotoXY(s, kWindowHome);
    const Key k = UpperKey(p.platform.keyboard.NextKey());
    if (IsExtended(k)) continue;
    const uint8_t c = CharOf(k);
    if (c == key::kEnter || c == key::kEsc) break;
    if (accepted.find(static_cast<char>(c)) != std::string_view::npos) {
      setting = static_cast<char>(c);
    }
  }
  RestoreStatusLine(s, area::kStatusLine, role::kHalfBaudNote, half_baud, " Half-baud sending");
}

constexpr LineField kPttDelayField{2};
constexpr LineField kSerialField{4};
constexpr LineField kOblastField{2};  // a letter exchange is a two-letter oblast code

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
  ClearWindow(s, area::kStatusDialog, role::kStatusBackground, role::kDialog);
  s.Write("  PTT delay =    Ms");
  std::string text = std::to_string(p.setup.PttDelay);
  size_t cursor = text.size() + 1;
  for (bool done = false; !done;) {
    SetWindow(s, area::kPttDelayValue);
    s.ClrScr();
    s.Write(text);
    s.GotoXY(static_cast<int>(cursor), 1);
    const Key k = kb.NextKey();
    const uint8_t c = CharOf(k);
    if (IsDigit(c)) {
      InsertAtCursor(kPttDelayField, text, cursor, static_cast<char>(c));
    } else if (k == key::kBackspace) {
      EraseLeft(kPttDelayField, text, cursor);
    } else if (k == key::kEnter || k == key::kEsc || k == Ext(key::kAltX)) {
      done = true;
    } else {
      EditCursorKey(kPttDelayField, text, cursor, k);
    }
  }
  p.setup.PttDelay = text.empty() ? 0 : static_cast<uint8_t>(std::stoi(text));
  RestoreStatusLine(s, area::kStatusDialog, role::kHalfBaudNoteDim, half_baud, "Half-baud sending");
}

void AutoCqPauseDialog(Program& p, bool half_baud) {
  TextScreen& s = p.screen;
  Keyboard& kb = p.platform.keyboard;
  ClearWindow(s, area::kStatusDialog, role::kStatusBackground, role::kDialog);
  s.Write("AUTO-CQ pause =   Sec");
  std::string text = std::to_string(p.keyer.AutoCqPause / 10);
  for (bool done = false; !done;) {
    SetWindow(s, area::kAutoCqPauseValue);
    s.ClrScr();
    s.Write(text);
    GotoXY(s, kWindowHome);
    const Key k = kb.NextKey();
    if (k >= '1' && k <= '9') {
      text.assign(1, static_cast<char>(k));
    } else if (k == key::kEnter || k == key::kEsc || k == Ext(key::kAltX)) {
      done = true;
    }
  }
  p.keyer.AutoCqPause = static_cast<uint8_t>(std::stoi(text) * 10);
  RestoreStatusLine(s, area::kStatusDialog, role::kHalfBaudNoteDim, half_baud, "Half-baud sending");
}

void SentNumberDialog(Program& p) {
  TextScreen& s = p.screen;
  Keyboard& kb = p.platform.keyboard;
  s.TextColor(role::kSentEdit);
  std::string text = p.setup.SentNumber;
  size_t cursor = text.size() + 1;
  for (;;) {
    SetWindow(s, area::kSentWindow);
    s.ClrScr();
    s.Write(text);
    s.GotoXY(static_cast<int>(cursor), 1);
    const Key k = UpperKey(kb.NextKey());
    const uint8_t c = CharOf(k);
    bool finish = false;
    if (IsDigit(c)) {
      InsertAtCursor(kSerialField, text, cursor, static_cast<char>(c));
    } else if (IsLetter(c)) {
      InsertAtCursor(kOblastField, text, cursor, static_cast<char>(c));
    } else if (k == key::kBackspace) {
      EraseLeft(kSerialField, text, cursor);
    } else if (k == key::kEsc) {
      if (text.empty()) text = p.setup.SentNumber;
      finish = true;
    } else if (k == key::kEnter || k == Ext(key::kAltX) || k == Ext(key::kIns) ||
               k == Ext(key::kAltIns)) {
      finish = true;
    } else {
      EditCursorKey(kSerialField, text, cursor, k);
    }
    if (finish && !text.empty()) break;
  }
  p.setup.SentNumber = text;
  uint16_t serial = 0;
  bool numeric = true;
  for (char ch : text) numeric = numeric && IsDigit(static_cast<uint8_t>(ch));
  if (numeric) serial = static_cast<uint16_t>(std::stoi(text));
  p.op.SentSerial = serial;
  s.TextColor(role::kEntryText);
}

void EditSpeed(Program& p) {
  TextScreen& s = p.screen;
  Keyboard& kb = p.platform.keyboard;
  const std::string old_label(kCwSpeedTable[p.setup.SpeedIndex].Label);
  std::string text = old_label;
  size_t cursor = 1;
  s.TextColor(role::kSpeedEdit);
  s.TextBackground(role::kStatusBackground);
  SetWindow(s, area::kSpeedValue);
  for (bool done = false; !done;) {
    s.ClrScr();
    s.Write(text);
    s.GotoXY(static_cast<int>(cursor), 1);
    const Key k = kb.NextKey();
    if (k >= '0' && k <= '9') {
      if (text.size() < cursor) text.push_back(static_cast<char>(k));
      else text[cursor - 1] = static_cast<char>(k);
      cursor = 2;
    } else if (k == key::kBackspace) {
      cursor = 1;
    } else if (k == key::kEsc) {
      if (text.empty()) text = old_label;
      done = true;
    } else if (k == key::kEnter) {
      done = true;
    } else {
      switch (k) {
        case Ext(key::kHome): case Ext(key::kLeft): cursor = 1; break;
        case Ext(key::kRight): case Ext(key::kEnd): cursor = 2; break;
        case Ext(key::kDel): if (cursor <= text.size()) text.erase(cursor - 1, 1); break;
        case Ext(key::kAltS): done = true; break;
        default: break;
      }
    }
  }
  if (!text.empty()) {
    int wpm = std::stoi(text);
    if (wpm % 2 == 1) --wpm;
    wpm = std::clamp(wpm, 6, 48);
    for (int step = 1; step <= kSlowestStep; ++step) {
      // cppcheck-suppress containerOutOfBounds  ; the table has kSlowestStep + 1 entries
      if (kCwSpeedTable[step].Label == std::to_string(wpm)) {
        p.setup.SpeedIndex = static_cast<uint8_t>(step);
      }
    }
  }
  // Redisplayed in every case, so an abandoned edit leaves no half text behind.
  ChangeSpeed(p, kShowSpeed);
}

}  // namespace kolvarn
