/*
 * Asks for the station settings one screen at a time, with SetupState as the link between the
 * screens: 1 is the station, 2 the entry, 3 the name, 4 the e-mail, 5 the address, 6 the logging
 * mode and 7 the CW port. Each of these screens redraws, reads one input and repeats until the
 * state changes, then stores its value and shows it as accepted; the caller has to run the screen
 * that the new state names. Text screens share one field editor and choice screens one pick list,
 * both driven by key tables. SetupScore decides whether Ctrl+Enter may jump to the previous setup.
 */
#include "setup/setup_screens.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "platform/keys.h"
#include "platform/text.h"
#include "model/key_table.h"
#include "screen/line_editor.h"
#include "screen/screen_kit.h"

namespace kolvarn {

// EntryCategoryIndex counts from 1 in this order, so a new or moved entry changes the meaning of
// stored indexes. EntryScreen also has the count 15 written out.
const std::array<std::string_view, 15> kEntryCategories = {
    "SOMB-CW",  "SOMB-SB",  "SOMB-MIX", "SOMB-CW-LP", "SOMB-SB-LP",
    "SOMB-MIX-LP", "SOSB-1.8", "SOSB-3.5", "SOSB-7",  "SOSB-14",
    "SOSB-21",  "SOSB-28",  "MOMB",     "CHECK LOG",  "SWL"};
// The leading blank belongs to the text, because DrawChoice writes what it gets; the categories
// above have none and get theirs in EntryScreen.
const std::array<std::string_view, 2> kLoggingModeTexts = {" OPERATING", " WRITELOG"};
// The position plus one is the stored CwPort: " COM1" is 1, " LPT1" is 5 and " NONE" is 7.
const std::array<std::string_view, 7> kCwPortTexts = {" COM1", " COM2", " COM3", " COM4",
                                                      " LPT1", " LPT2", " NONE"};

namespace {

constexpr std::string_view kPreviousSetupHint = "CTRL+ENTER for previous setup";

// Marked as not returning, so handlers that call it need no result for the loop that dispatched
// them.
[[noreturn]] void EndFromSetup(Program& p) {
  ClearScreen(p.screen);
  ExitProgram(0);
}

// Writes text at a screen position in the given colours, on the whole screen.
void WriteAt(TextScreen& s, Place at, std::string_view text, int fg = role::kSetupLabel,
             int bg = role::kScreenBackground) {
  // The window comes first: GotoXY counts from the window's corner, so only with the full screen
  // is the place a screen position.
  SetWindow(s, area::kScreen);
  s.TextColor(fg);
  s.TextBackground(bg);
  GotoXY(s, at);
  s.Write(text);
}

// ---- text fields --------------------------------------------------------

struct TextField {
  int x1, y, x2;        // the field on the screen, light grey while edited
  bool leading_blank;   // the text stands after one blank
  size_t max_length;    // typing stops here; a full text loses its last character
  bool upper_case;
  // Asked after the change to upper case, so a test for an upper-case field need not accept small
  // letters.
  bool (*allowed)(uint8_t);
};

// kNone means that the input was used up by editing or ignored. kUp and kDown matter to the
// address screen alone, the one with several lines; the others treat them like kNone.
enum class FieldKey { kNone, kForward, kBack, kPrevious, kUp, kDown };

bool CallChar(uint8_t c) {
  return c == ' ' || c == '/' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z');
}
// Besides letters and blanks, the codes 128 to 241 pass, but digits and punctuation do not.
bool NameChar(uint8_t c) {
  return c == ' ' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 128 && c <= 241);
}
// The range starts just after the blank, so an e-mail text cannot be typed with one in it.
bool EmailChar(uint8_t c) { return c >= '!' && c <= '~'; }
bool AddressChar(uint8_t c) { return c >= ' ' && c <= 254; }

// The cursor is 0-based here. For x1 = 10, x2 = 20 and a leading blank, the window has 11 cells
// and 9 characters are visible; with the blank they fill 10 cells, and a cursor at 9 stands in
// column 11, the free last one. A longer text is cut on the screen only, and the cursor then stays
// in that last column.
void DrawField(TextScreen& s, const TextField& f, const std::string& text, size_t cursor) {
  ClearWindow(s, RowSpan(f.x1, f.x2, f.y), role::kFieldBackground, role::kFieldText);
  const size_t lead = f.leading_blank ? 1 : 0;
  // Never write the field's last cell: a one-row window would scroll.
  const size_t visible = static_cast<size_t>(f.x2 - f.x1) - lead;
  if (f.leading_blank) s.Write(" ");
  s.Write(std::string_view(text).substr(0, visible));
  s.GotoXY(static_cast<int>(lead + std::min(cursor, visible) + 1), 1);
}

// A setup field as its keys see it: editing keys change text and cursor,
// navigation keys set the result, Alt+X ends the program.
struct FieldEdit {
  Program& p;
  const TextField& f;
  // A full field takes a typed character at the cursor and loses its last one.
  LineField line;
  // Refers to the caller's string, so each edit is already in place when EditFieldKey returns.
  std::string& text;
  size_t column;  // 1-based, as the line editor has it
  FieldKey result = FieldKey::kNone;
};

// The line editor works on the 1-based column; EditFieldKey converts it on the way in and out.
void FieldCursorKey(FieldEdit& e, KeyPress k) { EditCursorKey(e.line, e.text, e.column, k.key); }
void FieldBackspace(FieldEdit& e, KeyPress /*k*/) { EraseLeft(e.line, e.text, e.column); }
void FieldClear(FieldEdit& e, KeyPress /*k*/) {
  e.text.clear();
  e.column = 1;
}
// The order matters: with upper_case set, a typed 'k' becomes 'K' before CallChar sees it, and
// would be refused otherwise. A character that is not allowed is dropped and the field stays as it
// was.
void FieldTyped(FieldEdit& e, KeyPress k) {
  uint8_t c = CharOf(k.key);
  if (e.f.upper_case) c = ToUpper(c);
  if (e.f.allowed(c)) InsertAtCursor(e.line, e.text, e.column, static_cast<char>(c));
}
// One body serves all navigation keys; the key table picks the result through the template
// argument.
template <FieldKey R>
void FieldMove(FieldEdit& e, KeyPress /*k*/) {
  e.result = R;
}
void FieldExit(FieldEdit& e, KeyPress /*k*/) { EndFromSetup(e.p); }

// Every plain key but the editing ones is typed, where the field allows it.
constexpr std::array kFieldKeys = {
    BindRun(1, key::kBackspace - 1, nullptr, &FieldTyped),
    Bind(key::kBackspace, nullptr, &FieldBackspace),
    Bind(key::kTab, nullptr, &FieldMove<FieldKey::kForward>),
    Bind(key::kCtrlEnter, nullptr, &FieldMove<FieldKey::kPrevious>),
    BindRun(key::kCtrlEnter + 1, key::kEnter - 1, nullptr, &FieldTyped),
    Bind(key::kEnter, nullptr, &FieldMove<FieldKey::kForward>),
    BindRun(key::kEnter + 1, key::kEsc - 1, nullptr, &FieldTyped),
    Bind(key::kEsc, nullptr, &FieldClear),
    BindRun(key::kEsc + 1, 255, nullptr, &FieldTyped),
    Bind(Ext(key::kHome), nullptr, &FieldCursorKey),
    Bind(Ext(key::kEnd), nullptr, &FieldCursorKey),
    Bind(Ext(key::kLeft), nullptr, &FieldCursorKey),
    Bind(Ext(key::kRight), nullptr, &FieldCursorKey),
    Bind(Ext(key::kDel), nullptr, &FieldCursorKey),
    Bind(Ext(key::kUp), nullptr, &FieldMove<FieldKey::kUp>),
    Bind(Ext(key::kDown), nullptr, &FieldMove<FieldKey::kDown>),
    Bind(Ext(key::kShiftTab), nullptr, &FieldMove<FieldKey::kBack>),
    Bind(Ext(key::kAltX), nullptr, &FieldExit),
};

// Reads one input into the field; cursor is 0-based here: the character it stands on.
FieldKey EditFieldKey(Program& p, const TextField& f, std::string& text, size_t& cursor) {
  const KeyTableOf<FieldEdit> keys(kFieldKeys);
  // The caller's cursor 0, on the first character, becomes column 1 here and is turned back after
  // the key has been handled.
  FieldEdit e{p, f, LineField{f.max_length, false}, text, cursor + 1};
  DispatchKeyIn(keys, e, NextInputFor(p.platform.keyboard, keys));
  cursor = e.column - 1;
  // Still kNone after an editing key, which makes the calling screen redraw the field and read
  // again.
  return e.result;
}

// Leaves the accepted text on the screen in white on black.
void ShowAccepted(TextScreen& s, int x1, int y, int x2, std::string_view text) {
  ClearWindow(s, RowSpan(x1, x2, y), role::kScreenBackground, role::kSetupAccepted);
  s.Write(" ");
  // One cell goes to the blank and the last one stays free: x1 = 10 and x2 = 20 leave room for 9
  // characters. x2 must be greater than x1, or the unsigned subtraction wraps round.
  s.Write(text.substr(0, static_cast<size_t>(x2 - x1) - 1));
}

// ---- pick lists ---------------------------------------------------------

void DrawChoice(TextScreen& s, int x1, int y, int x2, std::string_view text, bool current) {
  // The current choice is marked by the field colours alone, so moving the choice means drawing
  // the old and the new row again.
  if (current) {
    ClearWindow(s, RowSpan(x1, x2, y), role::kFieldBackground, role::kFieldText);
  } else {
    ClearWindow(s, RowSpan(x1, x2, y), role::kScreenBackground, role::kSetupLabel);
  }
  s.Write(text);
}

// The station screen does not use this test; it asks for a score of exactly 3.
bool ScoreAllowsPrevious(const Program& p) { return p.progress.SetupScore > 4; }

// A pick list as its keys see it: the choice, how many there are, and the
// list's own ways (Up from the top wraps round; Ctrl+Home and the like jump;
// which key goes back a screen).
struct PickList {
  // Counts from 1 up to count, so the screens subtract 1 to reach their text arrays.
  int index = 1;
  int count = 1;
  bool wraps = true;
  bool ctrl_jumps = true;
  bool backspace_goes_back = false;
  bool shift_tab_goes_back = true;
  // Set by the key handlers and turned into a new SetupState by PickKey.
  enum Move : uint8_t { kStay, kForward, kBack, kPrevious } move = kStay;
  // Null until PickKey fills it in; PickExit follows it without a test.
  Program* program = nullptr;  // for Alt+X, which ends the program
};

// From 1, a wrapping list of 15 goes to 15, while a list that does not wrap stays at 1.
void PickUp(PickList& l, KeyPress /*k*/) {
  if (l.index > 1) --l.index;
  else if (l.wraps) l.index = l.count;
}
void PickDown(PickList& l, KeyPress /*k*/) {
  if (l.index < l.count) ++l.index;
  else if (l.wraps) l.index = 1;
}
void PickFirst(PickList& l, KeyPress /*k*/) { l.index = 1; }
void PickLast(PickList& l, KeyPress /*k*/) { l.index = l.count; }
void PickForward(PickList& l, KeyPress /*k*/) { l.move = PickList::kForward; }
void PickBack(PickList& l, KeyPress /*k*/) { l.move = PickList::kBack; }
void PickPrevious(PickList& l, KeyPress /*k*/) { l.move = PickList::kPrevious; }
void PickExit(PickList& l, KeyPress /*k*/) { EndFromSetup(*l.program); }

// These three conditions stand beside rows of the key table, so that one table can serve lists
// that differ in their keys.
bool CtrlJumps(const PickList& l) { return l.ctrl_jumps; }
bool BackspaceGoesBack(const PickList& l) { return l.backspace_goes_back; }
bool ShiftTabGoesBack(const PickList& l) { return l.shift_tab_goes_back; }

constexpr std::array kPickListKeys = {
    Bind(Ext(key::kUp), nullptr, &PickUp),
    Bind(Ext(key::kDown), nullptr, &PickDown),
    Bind(Ext(key::kHome), nullptr, &PickFirst),
    Bind(Ext(key::kPgUp), nullptr, &PickFirst),
    Bind(Ext(key::kCtrlHome), &CtrlJumps, &PickFirst),
    Bind(Ext(key::kCtrlPgUp), &CtrlJumps, &PickFirst),
    Bind(Ext(key::kEnd), nullptr, &PickLast),
    Bind(Ext(key::kPgDn), nullptr, &PickLast),
    Bind(Ext(key::kCtrlEnd), &CtrlJumps, &PickLast),
    Bind(Ext(key::kCtrlPgDn), &CtrlJumps, &PickLast),
    Bind(key::kTab, nullptr, &PickForward),
    Bind(key::kEnter, nullptr, &PickForward),
    Bind(key::kBackspace, &BackspaceGoesBack, &PickBack),
    Bind(Ext(key::kShiftTab), &ShiftTabGoesBack, &PickBack),
    Bind(key::kCtrlEnter, nullptr, &PickPrevious),
    Bind(Ext(key::kAltX), nullptr, &PickExit),
};

// One key on a pick list; the setup state moves to next or back as the key
// says (Ctrl+Enter to the previous setup, where the score allows it).
void PickKey(Program& p, PickList& l, int next, int back) {
  // Cleared first, so that a move left from an earlier key cannot change the state again.
  l.move = PickList::kStay;
  // Must be set before the dispatch, because Alt+X is handled inside it.
  l.program = &p;
  const KeyTableOf<PickList> keys(kPickListKeys);
  DispatchKeyIn(keys, l, NextInputFor(p.platform.keyboard, keys));
  SetupProgress& g = p.progress;
  // With kStay no line below applies and SetupState keeps its value, which keeps the calling
  // screen in its loop.
  if (l.move == PickList::kForward) g.SetupState = static_cast<uint8_t>(next);
  if (l.move == PickList::kBack) g.SetupState = static_cast<uint8_t>(back);
  // Where the score is too low, Ctrl+Enter does nothing.
  if (l.move == PickList::kPrevious && ScoreAllowsPrevious(p)) g.SetupState = kPreviousSetup;
}

}  // namespace

// Rows count from 1 on the screen and from 0 in the colour table. The two titles are written
// straight after the blocks of their row, so they take that row's colour and need no position of
// their own.
void ShowTitleScreen(Program& p) {
  p.platform.speaker.ToneOff();
  TextScreen& s = p.screen;
  ClearWindow(s, area::kScreen, role::kScreenBackground, role::kSetupAccepted);
  for (int row = 1; row <= static_cast<int>(role::kColourBlockRows.size()); ++row) {
    s.TextColor(role::kColourBlockRows[static_cast<size_t>(row - 1)]);
    s.GotoXY(1, row);
    for (int i = 0; i < area::kColourBlockWidth; ++i) s.WriteChar(static_cast<uint8_t>(glyph::kFullBlock));
    if (row == 1) s.Write("  KOLVARN DX CONTEST");
    if (row == 2) s.Write("   TORVEK  software");
  }
}

void ShowStartNotices(Program& p) {
  if (p.start_notices.empty()) return;
  TextScreen& s = p.screen;
  constexpr Rect box = setup_area::kStartNotices;
  ClearWindow(s, box, role::kScreenBackground, role::kFileNotice);
  // Each notice on its own lines, its continuation indented; one column short
  // of the box, since writing a window's last cell scrolls it.
  const auto width = static_cast<size_t>(box.Width() - 1);
  std::vector<std::string> rows;
  for (const std::string& notice : p.start_notices) {
    // The two columns taken off hold the "* " or the indent. In a box 40 wide, width is 39 and the
    // text wraps at 37, so a full row ends in column 39.
    const std::vector<std::string> lines = WrapWords(notice, width - 2);
    for (size_t i = 0; i < lines.size(); ++i) rows.push_back((i == 0 ? "* " : "  ") + lines[i]);
  }
  const auto room = static_cast<size_t>(box.Height());
  // Rows that exactly fill the box are all shown. With room for 5 and 7 rows to show, the first 4
  // stay and the fifth becomes the pointer to the full list.
  if (rows.size() > room) {
    rows.resize(room - 1);
    rows.emplace_back("* and more: kolvarn --check lists them all");
  }
  for (size_t i = 0; i < rows.size(); ++i) {
    // Each row is placed by position and not by a line feed, which could scroll the box at its
    // bottom row.
    s.GotoXY(1, static_cast<int>(i) + 1);
    s.Write(rows[i]);
  }
}

void ClearStartNotices(Program& p) {
  // The same test as when showing them: with no notices nothing was drawn, and the area is left
  // alone.
  if (p.start_notices.empty()) return;
  ClearWindow(p.screen, setup_area::kStartNotices, role::kScreenBackground, role::kScreenBackground);
}

void ShowGreeting(Program& p) {
  TextScreen& s = p.screen;
  ClearWindow(s, setup_area::kGreeting, role::kScreenBackground, role::kSetupAccepted);
  s.WriteLn("GOOD LUCK IN THE CONTEST !");
  s.NewLine();
  s.Write(" \"MOLV\" Contest Committee");
}

// Expects SetupState 1 on entry. The call is edited in a copy and stored once it has at least 3
// characters and a key has moved the state on.
void StationScreen(Program& p) {
  TextScreen& s = p.screen;
  SetupProgress& g = p.progress;
  // Kept to find out at the end whether the operator changed the call.
  const std::string on_entry = p.setup.OwnCall;
  WriteAt(s, setup_area::kStationLabel, "Station:");
  if (g.SetupScore == 3) WriteAt(s, {setup_area::kPreviousHintColumn, setup_area::kStationRow}, kPreviousSetupHint);
  const TextField field{setup_area::kAnswerLeft, setup_area::kStationRow, setup_area::kCallFieldRight, true, 12,
                        true, &CallChar};
  std::string call = p.setup.OwnCall;
  size_t cursor = call.size();
  do {
    DrawField(s, field, call, cursor);
    const FieldKey k = EditFieldKey(p, field, call, cursor);
    if (k == FieldKey::kForward && call.size() >= 3) g.SetupState = 2;
    // A shorter call is refused here as well as for Enter, so the loop cannot end with fewer than
    // 3 characters.
    if (k == FieldKey::kPrevious && call.size() >= 3 && g.SetupScore == 3)
      g.SetupState = kPreviousSetup;
  } while (call.size() < 3 || g.SetupState == 1);
  p.setup.OwnCall = call;
  ShowAccepted(s, setup_area::kAnswerLeft, setup_area::kStationRow, setup_area::kAcceptedRight, call);
  // A changed call also overrides a jump to the previous setup: the score drops to 0, which closes
  // that way on the next screens while it stays there, and the entry screen comes next.
  if (call != on_entry) {
    g.SetupScore = 0;
    g.SetupState = 2;
  }
}

// Loops only while SetupState is 2. The choice is stored whichever way the screen is left, so
// going back to the station does not lose it.
void EntryScreen(Program& p) {
  TextScreen& s = p.screen;
  SetupProgress& g = p.progress;
  ClearWindow(s, setup_area::kEntryLabel, role::kScreenBackground, role::kSetupLabel);
  s.Write("Entry:");
  GotoXY(s, setup_area::kEntryArrows);
  s.Write(" \x18 \x19");
  if (ScoreAllowsPrevious(p)) WriteAt(s, {setup_area::kPreviousHintColumn, setup_area::kEntryRow}, kPreviousSetupHint);
  int index = p.setup.EntryCategoryIndex;
  // The stored index is used to address the category array, so a value outside 1 to 15 falls back
  // to the first category.
  if (index < 1 || index > 15) index = 1;
  while (g.SetupState == 2) {
    for (int i = 1; i <= 15; ++i)
      DrawChoice(s, setup_area::kAnswerLeft, setup_area::kEntryRow - 1 + i, setup_area::kCategoryRight,
                 std::string(" ").append(kEntryCategories[i - 1]), i == index);
    // The list is built anew for each key, and its index is copied back below; without that copy
    // the choice would never move.
    PickList list{index, 15};
    list.ctrl_jumps = false;
    list.backspace_goes_back = true;
    list.shift_tab_goes_back = true;
    PickKey(p, list, 3, 1);
    index = list.index;
  }
  p.setup.EntryCategoryIndex = static_cast<uint8_t>(index);
  p.setup.EntryCategory = std::string(kEntryCategories[index - 1]);
  // The list goes first, because the accepted text is written on the row of the first choice.
  ClearWindow(s, setup_area::kCategoryList, role::kScreenBackground, role::kScreenBackground);
  ShowAccepted(s, setup_area::kAnswerLeft, setup_area::kEntryRow, setup_area::kAcceptedRight, p.setup.EntryCategory);
}

// Expects SetupState 3 on entry. The name is edited in a copy that is stored on the way forward
// and on the way back.
void NameScreen(Program& p) {
  TextScreen& s = p.screen;
  SetupProgress& g = p.progress;
  WriteAt(s, setup_area::kNameLabel, "Name:");
  if (ScoreAllowsPrevious(p)) {
    WriteAt(s, {setup_area::kPreviousHintColumn, setup_area::kNameHintRow}, kPreviousSetupHint);
  }
  const TextField field{setup_area::kAnswerLeft, setup_area::kNameRow, setup_area::kTextFieldRight, true, 43, false,
                        &NameChar};
  std::string name = p.setup.OperatorName;
  size_t cursor = name.size();
  do {
    DrawField(s, field, name, cursor);
    const FieldKey k = EditFieldKey(p, field, name, cursor);
    if (k == FieldKey::kForward && name.size() >= 3) g.SetupState = 4;
    if (k == FieldKey::kPrevious && name.size() >= 4 && ScoreAllowsPrevious(p))
      g.SetupState = kPreviousSetup;
    // Going back returns at once, because the loop condition would hold a name under 3 characters
    // on this screen. The short name is kept and offered again later.
    if (k == FieldKey::kBack) {
      p.setup.OperatorName = name;
      ClearWindow(s, setup_area::kNameBackClear, role::kScreenBackground, role::kSetupLabel);
      g.SetupState = 2;
      return;
    }
  } while (name.size() < 3 || g.SetupState == 3);
  p.setup.OperatorName = name;
  ShowAccepted(s, setup_area::kAnswerLeft, setup_area::kNameRow, setup_area::kTextFieldRight, name);
}

// Sets no least length, so an empty e-mail is accepted here; the address screen then asks for a
// first line in its place.
void EmailScreen(Program& p) {
  TextScreen& s = p.screen;
  SetupProgress& g = p.progress;
  WriteAt(s, setup_area::kEmailLabel, "E-mail:");
  const TextField field{setup_area::kAnswerLeft, setup_area::kEmailRow, setup_area::kTextFieldRight, true, 43, false,
                        &EmailChar};
  std::string email = p.setup.Email;
  size_t cursor = email.size();
  while (g.SetupState == 4) {
    DrawField(s, field, email, cursor);
    switch (EditFieldKey(p, field, email, cursor)) {
      case FieldKey::kForward: g.SetupState = 5; break;
      case FieldKey::kBack: g.SetupState = 3; break;
      case FieldKey::kPrevious:
        if (ScoreAllowsPrevious(p)) g.SetupState = kPreviousSetup;
        break;
      default: break;
    }
  }
  p.setup.Email = email;
  ShowAccepted(s, setup_area::kAnswerLeft, setup_area::kEmailRow, setup_area::kTextFieldRight, email);
}

// Unlike the other text screens, this one edits the setup's own lines through a reference, so
// there is nothing to store at the end and each edit counts at once.
void AddressScreen(Program& p) {
  TextScreen& s = p.screen;
  SetupProgress& g = p.progress;
  auto& lines = p.setup.Address;
  ClearWindow(s, setup_area::kAddressLabel, role::kScreenBackground, role::kSetupLabel);
  s.Write("Address:");
  ClearWindow(s, setup_area::kAddressLines, role::kFieldBackground, role::kFieldText);
  for (int i = 2; i <= 3; ++i) {
    s.GotoXY(1, i);
    s.Write(" ");
    s.Write(std::string_view(lines[i - 1]).substr(0, 64));
  }
  int line = 1;
  size_t cursor = lines[0].size();
  while (g.SetupState == 5) {
    const TextField field{setup_area::kAddressFieldLeft, setup_area::kAddressRow - 1 + line,
                          setup_area::kAddressLines.x2, false, 64, false, &AddressChar};
    std::string& text = lines[line - 1];
    DrawField(s, field, text, cursor);
    switch (EditFieldKey(p, field, text, cursor)) {
      case FieldKey::kUp:
        if (line > 1) cursor = lines[--line - 1].size();
        break;
      case FieldKey::kDown:
        if (line < 3) cursor = lines[++line - 1].size();
        break;
      case FieldKey::kForward:
        if (line < 3 && !text.empty()) {
          cursor = lines[++line - 1].size();
        } else if (!lines[0].empty() || !p.setup.Email.empty()) {
          g.SetupState = 6;
        }
        break;
      case FieldKey::kBack: g.SetupState = 4; break;
      case FieldKey::kPrevious:
        if (ScoreAllowsPrevious(p)) g.SetupState = kPreviousSetup;
        break;
      default: break;
    }
  }
  ClearWindow(s, setup_area::kAddressShown, role::kScreenBackground, role::kSetupAccepted);
  for (int i = 1; i <= 3; ++i) {
    s.GotoXY(1, i);
    s.Write(" ");
    s.Write(std::string_view(lines[i - 1]).substr(0, 64));
  }
}

void LoggingScreen(Program& p) {
  TextScreen& s = p.screen;
  SetupProgress& g = p.progress;
  ClearWindow(s, setup_area::kLoggingLabel, role::kScreenBackground, role::kSetupLabel);
  s.Write("Logging:");
  GotoXY(s, setup_area::kLoggingArrows);
  s.Write("\x18 \x19");
  // Any stored value other than kWritelog starts on the first choice, so no range check is needed.
  int mode = p.setup.LoggingMode == kWritelog ? 2 : 1;
  while (g.SetupState == 6) {
    for (int i = 1; i <= 2; ++i) {
      DrawChoice(s, setup_area::kAnswerLeft, setup_area::kLoggingRow - 1 + i, setup_area::kLoggingChoiceRight,
                 kLoggingModeTexts[i - 1], i == mode);
    }
    PickList list{mode, 2};
    // With two choices and no wrapping, Up always means the first and Down the second.
    list.wraps = false;
    list.shift_tab_goes_back = false;
    // This screen has no way back: Shift+Tab is switched off above, Backspace is off by default,
    // and the back state is the screen's own 6.
    PickKey(p, list, 7, 6);
    mode = list.index;
  }
  p.setup.LoggingMode = static_cast<uint8_t>(mode);
  ClearWindow(s, setup_area::kLoggingClear, role::kScreenBackground, role::kSetupAccepted);
  // Clearing this window also makes it the current one, with the colours in which the chosen text
  // is then written.
  ClearWindow(s, setup_area::kLoggingShown, role::kScreenBackground, role::kSetupAccepted);
  s.Write(kLoggingModeTexts[mode - 1]);
}

void CwPortScreen(Program& p) {
  TextScreen& s = p.screen;
  SetupProgress& g = p.progress;
  ClearWindow(s, setup_area::kCwPortLabel, role::kScreenBackground, role::kSetupLabel);
  s.Write("CW port:");
  GotoXY(s, setup_area::kCwPortArrows);
  s.Write("   \x18 \x19");
  int port = p.setup.CwPort;
  // Protects the array access after the loop, which uses the port number less 1.
  if (port < 1 || port > 7) port = 1;
  while (g.SetupState == 7) {
    for (int i = 1; i <= 7; ++i) {
      DrawChoice(s, setup_area::kAnswerLeft, setup_area::kCwPortRow - 1 + i, setup_area::kCwPortChoiceRight,
                 kCwPortTexts[i - 1], i == port);
    }
    // Keeps the list's defaults: it wraps, the Ctrl jumps work, and Shift+Tab, not Backspace, goes
    // back to the logging mode.
    PickList list{port, 7};
    // State 8 lies past the last of these screens and ends the sequence of questions.
    PickKey(p, list, 8, 6);
    port = list.index;
  }
  p.setup.CwPort = static_cast<uint8_t>(port);
  ClearWindow(s, setup_area::kCwPortClear, role::kScreenBackground, role::kSetupAccepted);
  ClearWindow(s, setup_area::kCwPortShown, role::kScreenBackground, role::kSetupAccepted);
  s.Write(kCwPortTexts[port - 1]);
}

// Built from the same arrays that the screens dispatch on, so the rows given out cannot differ
// from the keys in use.
std::vector<ModeKeyRows> SetupKeyTables() {
  return {RowsOf("setup text field", KeyTableOf<FieldEdit>(kFieldKeys)),
          RowsOf("setup pick list", KeyTableOf<PickList>(kPickListKeys))};
}

}  // namespace kolvarn
