/*
 * Runs small modal editors for the keyer settings. Each one draws its field, then repeats the same
 * pass until a handler marks the dialog done: show the value, wait for a key its table knows,
 * dispatch that key to a handler. Handlers see only a DialogText, which is why several tables can
 * share them. The number and speed dialogs convert the text and store it after the loop, while the
 * digit dialogs write through a pointer into the setup at each accepted key.
 */
#include "keyer/dialogs.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "actions/keyer_actions.h"
#include "display/keyer_labels.h"
#include "model/key_table.h"
#include "platform/keys.h"
#include "platform/text.h"
#include "screen/line_editor.h"
#include "screen/screen_kit.h"

namespace kolvarn {

namespace {

// The status line after a dialog: black, with the half-baud note when it is on.
void RestoreStatusLine(TextScreen& s, Rect line, int foreground, bool half_baud,
                       std::string_view note) {
  // The line is cleared even with half-baud off, which wipes the dialog's prompt. The clearing
  // also sets the colour the note is written in.
  ClearWindow(s, line, role::kStatusBackground, foreground);
  if (half_baud) s.Write(note);
  NormalColours(s);
}

// Two places keep a typed delay within 0..99, and the four of the serial field keep a number
// within 9999, so the later casts to uint8_t and uint16_t lose nothing.
constexpr LineField kPttDelayField{2};
constexpr LineField kSerialField{4};
constexpr LineField kOblastField{2};  // a letter exchange is a two-letter oblast code

// A dialog's text while it is edited, as its keys see it.
struct DialogText {
  // The working copy: the text dialogs leave the setting alone until their loop has ended.
  std::string text;
  // Counted from 1, as screen columns are; size + 1 stands just behind the last character.
  size_t cursor = 1;
  bool done = false;             // the key ends the dialog
  // Only a view, so the string behind it must stay alive and unchanged while the dialog runs.
  std::string_view restore;      // what Esc puts back into an emptied text
  // Insert, Backspace and CursorKey dereference this unchecked; a dialog whose table binds them
  // has to set it before its loop. The same holds for the choice pointer and Choose.
  const LineField* field = nullptr;
  std::string_view choices;      // the digit dialogs: what the digit may be sent as
  char* choice = nullptr;
};

void Done(DialogText& d, KeyPress /*k*/) { d.done = true; }
// Esc: done, with the text as it was should it be empty.
void DoneRestoring(DialogText& d, KeyPress /*k*/) {
  // Esc is no general cancel: with "123" cut down to "12", the "12" stays and is stored.
  if (d.text.empty()) d.text = d.restore;
  d.done = true;
}
void Insert(DialogText& d, KeyPress k) {
  InsertAtCursor(*d.field, d.text, d.cursor, static_cast<char>(k.key));
}
// A letter of the sent exchange: an oblast code has two.
void InsertLetter(DialogText& d, KeyPress k) {
  InsertAtCursor(kOblastField, d.text, d.cursor, static_cast<char>(k.key));
}
void Backspace(DialogText& d, KeyPress /*k*/) { EraseLeft(*d.field, d.text, d.cursor); }
void CursorKey(DialogText& d, KeyPress k) { EditCursorKey(*d.field, d.text, d.cursor, k.key); }
// The whole text is replaced, never emptied, so the pause dialog always has a digit to convert.
void ReplaceDigit(DialogText& d, KeyPress k) { d.text.assign(1, static_cast<char>(k.key)); }
void Choose(DialogText& d, KeyPress k) {
  // A character outside the accepted set is swallowed without effect. An accepted one changes the
  // setting at once, and a later Esc does not take it back.
  if (d.choices.find(static_cast<char>(k.key)) != std::string_view::npos) {
    *d.choice = static_cast<char>(k.key);
  }
}

// The speed's two digits are typed over, not inserted.
void SpeedDigit(DialogText& d, KeyPress k) {
  // With "28" and the cursor on 1, typing 3 gives "38" and then 0 gives "30". The text grows only
  // when the cursor stands behind its end, and as the cursor is 1 or 2 it cannot pass two digits
  // this way.
  if (d.text.size() < d.cursor) d.text.push_back(static_cast<char>(k.key));
  else d.text[d.cursor - 1] = static_cast<char>(k.key);
  // The cursor rests on the second digit, so further digits keep replacing that one.
  d.cursor = 2;
}
void FirstDigit(DialogText& d, KeyPress /*k*/) { d.cursor = 1; }
void SecondDigit(DialogText& d, KeyPress /*k*/) { d.cursor = 2; }
void SpeedDel(DialogText& d, KeyPress /*k*/) {
  // Nothing happens when the cursor stands behind the last digit. Deleting both digits leaves an
  // empty text, which EditSpeed takes as no change.
  if (d.cursor <= d.text.size()) d.text.erase(d.cursor - 1, 1);
}

using DialogTable = KeyTableOf<DialogText>;

// The runs are split around Enter and Esc so that each plain code has exactly one row. Unsuitable
// characters get through to Choose, which filters them by the dialog's own set; this lets three
// dialogs share the table.
constexpr std::array kDigitKeys = {
    BindRun(1, key::kEnter - 1, nullptr, &Choose),
    Bind(key::kEnter, nullptr, &Done),
    BindRun(key::kEnter + 1, key::kEsc - 1, nullptr, &Choose),
    Bind(key::kEsc, nullptr, &Done),
    BindRun(key::kEsc + 1, 255, nullptr, &Choose),
};

// Esc and Alt+X end this dialog just as Enter does: what stands in the field is stored.
constexpr std::array kPttDelayKeys = {
    BindRun('0', '9', nullptr, &Insert),
    Bind(key::kBackspace, nullptr, &Backspace),
    Bind(key::kEnter, nullptr, &Done),
    Bind(key::kEsc, nullptr, &Done),
    Bind(Ext(key::kAltX), nullptr, &Done),
    Bind(Ext(key::kHome), nullptr, &CursorKey),
    Bind(Ext(key::kEnd), nullptr, &CursorKey),
    Bind(Ext(key::kLeft), nullptr, &CursorKey),
    Bind(Ext(key::kRight), nullptr, &CursorKey),
    Bind(Ext(key::kDel), nullptr, &CursorKey),
};

// 0 has no row, so the shortest pause that can be typed is one second.
constexpr std::array kAutoCqPauseKeys = {
    BindRun('1', '9', nullptr, &ReplaceDigit),
    Bind(key::kEnter, nullptr, &Done),
    Bind(key::kEsc, nullptr, &Done),
    Bind(Ext(key::kAltX), nullptr, &Done),
};

// The dialog ends only on a text; Esc on an emptied one puts the old back.
constexpr std::array kSentNumberKeys = {
    BindRun('0', '9', nullptr, &Insert),
    BindRun('A', 'Z', nullptr, &InsertLetter),
    Bind(key::kBackspace, nullptr, &Backspace),
    Bind(key::kEsc, nullptr, &DoneRestoring),
    Bind(key::kEnter, nullptr, &Done),
    Bind(Ext(key::kAltX), nullptr, &Done),
    Bind(Ext(key::kIns), nullptr, &Done),
    Bind(Ext(key::kAltIns), nullptr, &Done),
    Bind(Ext(key::kHome), nullptr, &CursorKey),
    Bind(Ext(key::kEnd), nullptr, &CursorKey),
    Bind(Ext(key::kLeft), nullptr, &CursorKey),
    Bind(Ext(key::kRight), nullptr, &CursorKey),
    Bind(Ext(key::kDel), nullptr, &CursorKey),
};

// Backspace only steps back to the first digit here; Del is the one key that removes a digit.
constexpr std::array kSpeedKeys = {
    BindRun('0', '9', nullptr, &SpeedDigit),
    Bind(key::kBackspace, nullptr, &FirstDigit),
    Bind(key::kEsc, nullptr, &DoneRestoring),
    Bind(key::kEnter, nullptr, &Done),
    Bind(Ext(key::kHome), nullptr, &FirstDigit),
    Bind(Ext(key::kLeft), nullptr, &FirstDigit),
    Bind(Ext(key::kRight), nullptr, &SecondDigit),
    Bind(Ext(key::kEnd), nullptr, &SecondDigit),
    Bind(Ext(key::kDel), nullptr, &SpeedDel),
    Bind(Ext(key::kAltS), nullptr, &Done),
};

// The setting is a reference into the setup, both shown and changed in the loop, so there is
// nothing to store afterwards.
void DigitDialog(Program& p, char digit, std::string_view accepted, char& setting,
                 bool half_baud) {
  TextScreen& s = p.screen;
  s.TextColor(role::kDigitDialog);
  SetWindow(s, area::kStatusLine);
  s.ClrScr();
  s.Write(std::string(" Send \"") + digit + "\" as \" \" (+Esc)");
  DialogText d;
  d.choices = accepted;
  d.choice = &setting;
  while (!d.done) {
    SetWindow(s, area::kDigitValue);
    // Read afresh on each pass, so an accepted character appears as soon as the loop comes round.
    s.WriteChar(static_cast<uint8_t>(setting));
    GotoXY(s, kWindowHome);
    DispatchKeyIn(DialogTable(kDigitKeys), d, UpperKey(NextInputFor(p.platform.keyboard, DialogTable(kDigitKeys))));
  }
  RestoreStatusLine(s, area::kStatusLine, role::kHalfBaudNote, half_baud, " Half-baud sending");
}

}  // namespace

// The letters shorten the number on the air. By the pattern table a 0 is five dashes, 22 dot times
// with its gaps, while O takes 14 and T only 6.
void SendZeroAsDialog(Program& p, bool half_baud) {
  DigitDialog(p, '0', "0OT", p.setup.SendZeroAs, half_baud);
}

// A 1 takes 20 dot times with its gaps, an A only 8.
void SendOneAsDialog(Program& p, bool half_baud) {
  DigitDialog(p, '1', "1A", p.setup.SendOneAs, half_baud);
}

// N replaces four dashes and a dot by one of each: 8 dot times instead of 20.
void SendNineAsDialog(Program& p, bool half_baud) {
  DigitDialog(p, '9', "9N", p.setup.SendNineAs, half_baud);
}

void PttDelayDialog(Program& p, bool half_baud) {
  TextScreen& s = p.screen;
  Keyboard& kb = p.platform.keyboard;
  ClearWindow(s, area::kStatusDialog, role::kStatusBackground, role::kDialog);
  s.Write("  PTT delay =    Ms");
  DialogText d;
  d.text = std::to_string(p.setup.PttDelay);
  // Behind the last digit, so that Backspace works at once.
  d.cursor = d.text.size() + 1;
  d.field = &kPttDelayField;
  while (!d.done) {
    SetWindow(s, area::kPttDelayValue);
    s.ClrScr();
    s.Write(d.text);
    s.GotoXY(static_cast<int>(d.cursor), 1);
    DispatchKeyIn(DialogTable(kPttDelayKeys), d, NextInputFor(kb, DialogTable(kPttDelayKeys)));
  }
  const std::string& text = d.text;
  // An emptied field means no delay, and it must be caught here because std::stoi throws on an
  // empty string. Leading zeros do no harm: "05" gives 5.
  p.setup.PttDelay = text.empty() ? 0 : static_cast<uint8_t>(std::stoi(text));
  RestoreStatusLine(s, area::kStatusDialog, role::kHalfBaudNoteDim, half_baud, "Half-baud sending");
}

void AutoCqPauseDialog(Program& p, bool half_baud) {
  TextScreen& s = p.screen;
  Keyboard& kb = p.platform.keyboard;
  ClearWindow(s, area::kStatusDialog, role::kStatusBackground, role::kDialog);
  s.Write("AUTO-CQ pause =   Sec");
  DialogText d;
  // The pause is kept in tenths of a second but edited in whole seconds: 40 is shown as 4, and
  // typing 7 stores 70. A fraction is dropped, so 35 would be shown as 3 and stored as 30.
  d.text = std::to_string(p.keyer.AutoCqPause / 10);
  while (!d.done) {
    SetWindow(s, area::kAutoCqPauseValue);
    s.ClrScr();
    s.Write(d.text);
    GotoXY(s, kWindowHome);
    DispatchKeyIn(DialogTable(kAutoCqPauseKeys), d, NextInputFor(kb, DialogTable(kAutoCqPauseKeys)));
  }
  const std::string& text = d.text;
  // A typed digit gives 10..90, well within uint8_t.
  p.keyer.AutoCqPause = static_cast<uint8_t>(std::stoi(text) * 10);
  RestoreStatusLine(s, area::kStatusDialog, role::kHalfBaudNoteDim, half_baud, "Half-baud sending");
}

void SentNumberDialog(Program& p) {
  TextScreen& s = p.screen;
  Keyboard& kb = p.platform.keyboard;
  s.TextColor(role::kSentEdit);
  DialogText d;
  d.text = p.setup.SentNumber;
  d.cursor = d.text.size() + 1;
  d.restore = p.setup.SentNumber;
  d.field = &kSerialField;
  while (!d.done || d.text.empty()) {
    // Enter on an empty text has set the flag. Left standing, it would end the dialog at the first
    // character typed next.
    d.done = false;
    SetWindow(s, area::kSentWindow);
    s.ClrScr();
    s.Write(d.text);
    s.GotoXY(static_cast<int>(d.cursor), 1);
    DispatchKeyIn(DialogTable(kSentNumberKeys), d, UpperKey(NextInputFor(kb, DialogTable(kSentNumberKeys))));
  }
  const std::string text = d.text;
  p.setup.SentNumber = text;
  uint16_t serial = 0;
  // One letter is enough to make the exchange non-numeric, and the serial is then 0. The text
  // itself is stored as typed: "0012" stays "0012" while its serial becomes 12.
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
  // The cursor keeps its default of 1, so two typed digits replace the old speed completely.
  DialogText d;
  d.text = old_label;
  d.restore = old_label;
  s.TextColor(role::kSpeedEdit);
  s.TextBackground(role::kStatusBackground);
  SetWindow(s, area::kSpeedValue);
  while (!d.done) {
    s.ClrScr();
    s.Write(d.text);
    s.GotoXY(static_cast<int>(d.cursor), 1);
    DispatchKeyIn(DialogTable(kSpeedKeys), d, NextInputFor(kb, DialogTable(kSpeedKeys)));
  }
  const std::string& text = d.text;
  if (!text.empty()) {
    // Brought to an even number from 6 to 48, the form in which the labels are searched: 35
    // becomes 34, 3 becomes 6 and 99 becomes 48.
    int wpm = std::stoi(text);
    if (wpm % 2 == 1) --wpm;
    wpm = std::clamp(wpm, 6, 48);
    // Entry 0 is passed over, and without a matching label the speed step stays as it was.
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

std::vector<ModeKeyRows> DialogKeyTables() {
  // One row set stands for all three digit dialogs, since they share their table.
  return {RowsOf("dialog: send 0, 1, 9 as", DialogTable(kDigitKeys)),
          RowsOf("dialog: PTT delay", DialogTable(kPttDelayKeys)),
          RowsOf("dialog: auto-CQ pause", DialogTable(kAutoCqPauseKeys)),
          RowsOf("dialog: sent number", DialogTable(kSentNumberKeys)),
          RowsOf("dialog: CW speed", DialogTable(kSpeedKeys))};
}

}  // namespace kolvarn
