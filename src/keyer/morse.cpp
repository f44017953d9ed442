/*
 * Holds the Morse patterns the senders walk, and carries the stored messages from Texts.lst
 * through the on-screen editor and back to the file. Parsing and formatting depend on the same
 * line order and on the text starting after the first colon, so they have to change together. The
 * Ins message is never read or saved: it is derived from two other slots after a load and after an
 * edit.
 */
#include "keyer/morse.h"

#include <algorithm>
#include <array>
#include <utility>

#include "actions/right_panel.h"
#include "display/call_checks.h"
#include "model/key_table.h"
#include "platform/files.h"
#include "platform/keys.h"
#include "platform/text.h"
#include "screen/line_editor.h"
#include "screen/screen_kit.h"

namespace kolvarn {

namespace {

constexpr const char* kTextsFile = "Texts.lst";
// The heads FormatCwMessages writes are five characters long, so a full message of 18 ends at 23
// and comes through the cut whole.
constexpr size_t kCountedPrefix = 24;  // only this much of a Texts.lst line counts

// Each digit is also a duration: the senders subtract '0' and hold the key for that many dot
// times, followed by one dot time of gap. "13" for A thus means 1 on, 1 off, 3 on, 1 off. A new
// entry must have a code from 34 to 90, or MorsePattern will not return it.
constexpr std::pair<char, const char*> kPatterns[] = {
    {'A', "13"},     {'B', "3111"},   {'C', "3131"},   {'D', "311"},    {'E', "1"},
    {'F', "1131"},   {'G', "331"},    {'H', "1111"},   {'I', "11"},     {'J', "1333"},
    {'K', "313"},    {'L', "1311"},   {'M', "33"},     {'N', "31"},     {'O', "333"},
    {'P', "1331"},   {'Q', "3313"},   {'R', "131"},    {'S', "111"},    {'T', "3"},
    {'U', "113"},    {'V', "1113"},   {'W', "133"},    {'X', "3113"},   {'Y', "3133"},
    {'Z', "3311"},   {'0', "33333"},  {'1', "13333"},  {'2', "11333"},  {'3', "11133"},
    {'4', "11113"},  {'5', "11111"},  {'6', "31111"},  {'7', "33111"},  {'8', "33311"},
    {'9', "33331"},  {'/', "31131"},  {'?', "113311"}, {'"', "11131"},  {'\'', "11131"},
};

}  // namespace

void BuildMorseTable(MorseTable& table) {
  // Codes without an entry end up empty, and a sender looping over an empty pattern keys nothing.
  for (auto& pattern : table.Pattern) pattern.clear();
  for (const auto& [ch, pattern] : kPatterns) table.Pattern[static_cast<uint8_t>(ch)] = pattern;
}

// The result is a view into the table and is valid only until the table is rebuilt or destroyed.
std::string_view MorsePattern(const MorseTable& table, uint8_t ch) {
  // The table ends at index 90, so the upper check also keeps the access within the array.
  if (ch < 34 || ch > 90) return {};
  return table.Pattern[ch];
}

// Has to run again whenever F5 or F2 changes, since the slot holds a copy of both texts.
void DeriveInsMessage(CwMessages& messages) {
  std::string ins = messages.Slot[msg::kF5] + " " + messages.Slot[msg::kF2];
  // Two full messages and the blank make 37 characters, of which the first 18 stay. A full F5
  // therefore leaves no room for F2.
  if (ins.size() > kMessageMax) ins.resize(kMessageMax);
  messages.Slot[msg::kIns] = std::move(ins);
}

// The line number alone picks the slot; the head before the colon is not compared with anything.
// Slot 15 is left alone, so the caller derives it afterwards.
void ParseCwMessages(std::string_view content, CwMessages& messages) {
  const std::vector<std::string> lines = SplitLines(content);
  for (int k = 1; k <= 14; ++k) {
    std::string& slot = messages.Slot[k];
    slot.clear();
    // The slot was cleared first, so a short file gives empty messages instead of keeping old
    // ones.
    if (static_cast<size_t>(k) > lines.size()) continue;
    const std::string_view line = std::string_view(lines[k - 1]).substr(0, kCountedPrefix);
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    // "F2:  TEST $" gives "TEST $". Since all leading blanks go, a message saved with a blank in
    // front comes back without it.
    std::string_view text = line.substr(colon + 1);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    slot = std::string(text.substr(0, kMessageMax));
  }
}

std::string FormatCwMessages(const CwMessages& m) {
  std::string out;
  auto line = [&out](std::string_view head, std::string_view text) {
    out.append(head);
    out.append(text);
    out.append("\r\n");
  };
  // The two blanks after F1 to F9 match the width of the F10 head, so that the texts line up.
  for (int k = 1; k <= 9; ++k) line(std::string("F").append(std::to_string(k)).append(":  "), m.Slot[k]);
  line("F10: ", m.Slot[msg::kF10]);
  line(" + : ", m.Slot[msg::kPlus]);
  line(" - : ", m.Slot[msg::kMinus]);
  line(" \\ : ", m.Slot[msg::kBackslash]);
  line(" ~ : ", m.Slot[msg::kTilde]);
  // From here on the lines are for a human reader: ParseCwMessages stops after the fourteenth.
  line("Ins = F5 + F2", "");
  const std::string rule(56, '_');
  line(rule, "");
  line("", "");
  line(rule, "");
  return out;
}

void LoadCwMessages(Program& p) {
  // Cleared before the read, so that a missing file leaves these slots empty.
  for (int k = 1; k <= 14; ++k) p.messages.Slot[k].clear();
  const std::optional<std::string> content = ReadWholeFile(kTextsFile);
  if (!content) {
    TextScreen& s = p.screen;
    ClearWindow(s, area::kMessagesNotice, role::kStatusBackground, role::kFileNotice);
    s.WriteLn("FILE \"Texts.lst\" IS NOT FOUND");
    s.WriteLn("(needed only for  CW sending)");
    s.WriteLn(" OK ?    Any key to continue,");
    s.Write("        \"Alt+X\" to EXIT...");
    ErrorTone(p.platform, true);
    ClearWindow(s, area::kMessagesNoticeClear, role::kStatusBackground, role::kStatusBackground);
    return;
  }
  ParseCwMessages(*content, p.messages);
  DeriveInsMessage(p.messages);
}

namespace {

constexpr LineField kMessageField{kMessageMax};

// The message line being edited, as the editor's keys see it.
struct MessageEdit {
  // A working copy of one slot; the slot itself keeps its old text until the line is left.
  std::string text;
  size_t cursor = 1;
  int line = 1;
  bool finished = false;
};

// The table's run from ? to Z takes in @ as well, so the mark for the station's call is typed like
// a letter.
void InsertTyped(MessageEdit& m, KeyPress k) {
  InsertAtCursor(kMessageField, m.text, m.cursor, static_cast<char>(k.key));
}
void EraseTyped(MessageEdit& m, KeyPress /*k*/) { EraseLeft(kMessageField, m.text, m.cursor); }
void CursorKey(MessageEdit& m, KeyPress k) { EditCursorKey(kMessageField, m.text, m.cursor, k.key); }
void Finish(MessageEdit& m, KeyPress /*k*/) { m.finished = true; }
void LineUp(MessageEdit& m, KeyPress /*k*/) {
  if (m.line > 1) --m.line;
}
void LineDown(MessageEdit& m, KeyPress /*k*/) {
  if (m.line < 14) ++m.line;
}
void FirstLine(MessageEdit& m, KeyPress /*k*/) { m.line = 1; }
void LastLine(MessageEdit& m, KeyPress /*k*/) { m.line = 14; }

// A message holds Morse characters, the blank, and the marks $ # + -.
constexpr std::array kMessageEditorKeys = {
    Bind(' ', nullptr, &InsertTyped),
    Bind('#', nullptr, &InsertTyped),
    Bind('$', nullptr, &InsertTyped),
    Bind('+', nullptr, &InsertTyped),
    Bind('-', nullptr, &InsertTyped),
    BindRun('/', '9', nullptr, &InsertTyped),
    BindRun('?', 'Z', nullptr, &InsertTyped),
    Bind(key::kBackspace, nullptr, &EraseTyped),
    Bind(key::kEnter, nullptr, &Finish),
    Bind(key::kEsc, nullptr, &Finish),
    Bind(Ext(key::kHome), nullptr, &CursorKey),
    Bind(Ext(key::kEnd), nullptr, &CursorKey),
    Bind(Ext(key::kLeft), nullptr, &CursorKey),
    Bind(Ext(key::kRight), nullptr, &CursorKey),
    Bind(Ext(key::kDel), nullptr, &CursorKey),
    Bind(Ext(key::kAltT), nullptr, &Finish),
    Bind(Ext(key::kAltX), nullptr, &Finish),
    Bind(Ext(key::kUp), nullptr, &LineUp),
    Bind(Ext(key::kDown), nullptr, &LineDown),
    Bind(Ext(key::kPgUp), nullptr, &FirstLine),
    Bind(Ext(key::kCtrlHome), nullptr, &FirstLine),
    Bind(Ext(key::kCtrlPgUp), nullptr, &FirstLine),
    Bind(Ext(key::kPgDn), nullptr, &LastLine),
    Bind(Ext(key::kCtrlEnd), nullptr, &LastLine),
    Bind(Ext(key::kCtrlPgDn), nullptr, &LastLine),
};

void DrawEditor(Program& p) {
  TextScreen& s = p.screen;
  ClearWindow(s, area::kMessageEditor, role::kPanelBackground, role::kMessageText);
  s.Write("  SENDING TEXTs EDITION:");
  DrawFrame(s, area::kMessageFrame, role::kMessageFrame);
  s.TextColor(role::kMessageText);
  s.GotoXY(1, area::kMessageHintRow);
  s.Write("      $ = Own Call,");
  s.GotoXY(1, area::kMessageHintRow + 1);
  s.Write("  @ = Stn,  # = Sent Nr");
  for (int k = 1; k <= 10; ++k) {
    s.GotoXY(area::kMessageKeyColumn, area::kMessageFirstRow + k - 1);
    s.Write(std::string("F").append(std::to_string(k)));
  }
  constexpr std::string_view kLower[] = {" +", " -", " \\", " ~", "Ins"};
  for (int i = 0; i < 5; ++i) {
    s.GotoXY(area::kMessageLowerKeyColumn, area::kMessageLowerFirstRow + i);
    s.Write(kLower[i]);
  }
  SetWindow(s, area::kMessageTexts);
  // Slot 1 is left out because the editor starts on that line and draws it itself.
  for (int k = 2; k <= 14; ++k) {
    s.GotoXY(1, k - 1);
    s.Write(p.messages.Slot[k]);
  }
  // The rule is shown in place of the derived text, as this row cannot be edited.
  s.GotoXY(1, area::kMessageInsRow);
  s.Write("= F5 + F2");
}

}  // namespace

void EditCwMessages(Program& p) {
  TextScreen& s = p.screen;
  Keyboard& kb = p.platform.keyboard;
  DropOblastWindowForEditor(p);
  DrawEditor(p);

  MessageEdit m;
  m.cursor = p.messages.Slot[msg::kF1].size() + 1;
  while (!m.finished) {
    // The line keys change m.line while the text still belongs to the old slot. This copy
    // remembers where to store it and lets the inner loop notice the move.
    const int line = m.line;
    m.text = p.messages.Slot[line];
    // The column is kept from line to line as far as the text allows: from column 15 onto a text
    // of 6 characters the cursor goes to 7.
    m.cursor = std::min(m.cursor, m.text.size() + 1);
    while (m.line == line && !m.finished) {
      SetWindow(s, area::MessageLine(line));
      s.ClrScr();
      s.Write(m.text);
      s.GotoXY(static_cast<int>(m.cursor), 1);
      const KeyTableOf<MessageEdit> keys(kMessageEditorKeys);
      DispatchKeyIn(keys, m, UpperKey(NextInputFor(kb, keys)));
    }
    // Reached on finishing as well as on a change of line, so Esc keeps the edits just as Enter
    // does.
    p.messages.Slot[line] = std::move(m.text);
  }

  // F5 or F2 may have been edited, so the Ins message is renewed before it can be sent.
  DeriveInsMessage(p.messages);
  // Written at every close, whether or not a text was changed.
  ReplaceFileDurably(kTextsFile, FormatCwMessages(p.messages));

  RestoreAfterEditor(p);
}

ModeKeyRows MessageEditorKeyTable() {
  return RowsOf("CW message editor", KeyTableOf<MessageEdit>(kMessageEditorKeys));
}

}  // namespace kolvarn
