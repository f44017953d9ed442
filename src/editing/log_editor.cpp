#include "editing/log_editor.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "actions/band_mode.h"
#include "actions/broadcasts.h"
#include "actions/entry_actions.h"
#include "display/entry_fields.h"
#include "display/operating_screen.h"
#include "logfile/date_time_text.h"
#include "logfile/log_format.h"
#include "logfile/qso_log.h"
#include "logfile/text_columns.h"
#include "model/key_table.h"
#include "platform/keys.h"
#include "platform/text.h"
#include "rules/bands.h"
#include "screen/screen_kit.h"
#include "station/shared_log.h"

namespace kolvarn {

namespace {

constexpr int kRows = area::kQsoRows.Height();
constexpr int kFirstRow = area::kQsoRows.y1;
constexpr size_t kLineMax = 50;
constexpr size_t kEditWidth = 38;

bool InRange(int column, std::initializer_list<std::pair<int, int>> ranges) {
  for (const auto& [from, to] : ranges)
    if (column >= from && column <= to) return true;
  return false;
}

struct Editor {
  explicit Editor(Program& program) : p(program) {}
  Program& p;
  int Top = 0;
  int Row = kRows - 1;
  int Column = 39;
  std::string Line;
  int OpenIndex = 0;
  int OpenTop = 0;
  int OpenRow = 0;
  bool LineModified = false;
  bool MovedUp = false;
  bool Changed = false;
  // Broadcast ids of the QSOs edited, told once the log is rewritten.
  std::vector<std::string> EditedIds;
  bool LastDeleted = false;
  bool Closing = false;
  bool DeleteAsked = false;  // Alt+Y blanked the open line
  bool Refused = false;      // the open line was refused; its reason is shown
  std::string OpenedLine;    // the open line as it was opened
  // The station's PCs learn of each change once the log is rewritten: true
  // for a deletion.
  std::vector<std::pair<bool, Qso>> SharedChanges;

  int Count() const { return static_cast<int>(p.contest.QsoSummaryList.size()); }
  int Selected() const { return Top + Row; }

  // Pulls Row, not Top, back onto a QSO. With 3 QSOs and Top -3, Row 2 would select -1, so it
  // becomes 1 - (-3) = 4, the row of the first QSO. An empty list is left alone, so Run must test
  // for it before Open.
  void KeepSelectionOnQso() {
    if (Count() == 0) return;
    if (Selected() > Count()) Row = Count() - Top;
    if (Selected() < 1) Row = 1 - Top;
    Row = std::clamp(Row, 0, kRows - 1);
  }

  void DrawAll() {
    TextScreen& s = p.screen;
    ClearWindow(s, area::kQsoRows, role::kEditorBackground, role::kEditorText);
    for (int k = 0; k < kRows; ++k) {
      const int i = Top + k;
      if (i < 1 || i > Count()) continue;
      const std::string entry = FormatSummaryLine(p.contest.QsoSummaryList[static_cast<size_t>(i - 1)]);
      std::string text = " ";
      text += ColumnText(entry, Span(summary_line::kBand, summary_line::kTime));
      text += "    ";
      text += ColumnText(entry, Span(summary_line::kCall, summary_line::kOblast));
      while (!text.empty() && text.back() == ' ') text.pop_back();
      s.GotoXY(1, k + 1);
      s.Write(text);
    }
  }

  void DrawLine() {
    TextScreen& s = p.screen;
    const int y = kFirstRow + Row;
    SetWindow(s, area::EditorText(y));
    s.TextBackground(role::kEditorBackground);
    s.TextColor(role::kEditorText);
    s.ClrScr();
    GotoXY(s, kWindowHome);
    s.Write(std::string_view(Line).substr(0, std::min(Line.size(), kEditWidth)));
    s.GotoXY(Column, 1);
  }

  void Open() {
    OpenIndex = Selected();
    OpenTop = Top;
    OpenRow = Row;
    Line = EditLineOf(FormatSummaryLine(p.contest.QsoSummaryList[static_cast<size_t>(OpenIndex - 1)]));
    OpenedLine = Line;
    LineModified = false;
    MovedUp = false;
    DeleteAsked = false;
  }

  // A deletion is asked for only by Alt+Y on a line left blank since.
  bool DeletionAsked() const {
    return DeleteAsked && Line.find_first_not_of(' ') == std::string::npos;
  }

  // A modified line the log could not read back stays open, with the reason
  // over the log heading: the selection stays, the cursor goes to the field.
  bool RefuseLine() {
    std::optional<EditLineRefusal> refusal;
    // Another PC's QSO is changed only there.
    if (LineModified && (DeletionAsked() || Line != OpenedLine)) {
      const std::string owner = RefuseChangeOfOthersQso(p, p.contest.QsoSummaryList[static_cast<size_t>(OpenIndex - 1)]);
      if (!owner.empty()) refusal = EditLineRefusal{owner, Column};
    }
    // A line left as it was opened (a hand-edited one included) reads back as before.
    if (!refusal && (!LineModified || DeletionAsked() || Line == OpenedLine)) return false;
    if (!refusal) refusal = RefuseEditLine(Line);
    if (!refusal) return false;
    Top = OpenTop;
    Row = OpenRow;
    Closing = false;
    Column = refusal->Column;
    Refused = true;
    TextScreen& s = p.screen;
    ClearWindow(s, area::kLogHeadingRow, role::kNoticeBackground, role::kNotice);
    s.Write(refusal->Reason + ". Esc: undo");
    ErrorTone(p.platform, false);
    return true;
  }

  void ClearRefusal() {
    if (!Refused) return;
    Refused = false;
    DrawLogHeading(p.screen);
  }

  // True when the committed line deleted its QSO.
  bool Commit() {
    if (!LineModified) return false;
    const size_t at = static_cast<size_t>(OpenIndex - 1);
    const Qso& old = p.contest.QsoSummaryList[at];
    std::optional<std::string> entry;
    if (!DeletionAsked()) entry = CommitEditLine(Line, FormatSummaryLine(old));
    if (!entry) {
      if (OpenIndex == Count()) LastDeleted = true;
      SharedChanges.push_back({true, old});
      BroadcastQsoDeleted(p, old);
      EraseListedQso(p.contest, at);
      --Top;
      if (MovedUp) ++Row;
    } else {
      // The edit changes what the line shows; the year, the frequency and
      // where it was logged stay the QSO's.
      Qso edited = ParseSummaryLine(*entry, old.Year);
      edited.FrequencyHz = old.FrequencyHz;
      edited.Origin = old.Origin;
      SharedChanges.push_back({false, edited});
      NoteQsoEdited(p, old, edited, EditedIds);
      ReplaceListedQso(p.contest, at, edited);
    }
    Changed = true;
    LineModified = false;
    return !entry;
  }

  void Insert(char c) {
    // No character is allowed at column 39, so typing cannot carry the cursor past it.
    if (!EditCharAllowed(c, Column)) return;
    const size_t at = static_cast<size_t>(Column - 1);
    if (Line.size() < at) Line.resize(at, ' ');
    Line.insert(at, 1, c);
    // Text pushed beyond the 38 visible columns stays in the line, up to 50, and is split into
    // fields with the rest.
    if (Line.size() > kLineMax) Line.resize(kLineMax);
    ++Column;
    LineModified = true;
  }

  // --- keys (the table is below the struct) ---
  Key ReadInput();
  void OnKey(Key k);

  // Esc after a refusal puts the line back as it was opened.
  void Escape() {
    if (Refused) {
      Line = OpenedLine;
      LineModified = false;
      DeleteAsked = false;
      ClearRefusal();
      return;
    }
    Closing = true;
  }
  void Finish() { Closing = true; }
  void EraseLeftOfCursor() {
    if (!Line.empty() && Column > 1) {
      --Column;
      if (static_cast<size_t>(Column) <= Line.size()) Line.erase(static_cast<size_t>(Column - 1), 1);
      LineModified = true;
    }
  }
  void Up() {
    if (Selected() > 1) {
      if (Row > 0) {
        --Row;
      } else {
        --Top;
      }
      MovedUp = true;
    }
  }
  void Down() {
    if (Row < kRows - 1) {
      ++Row;
    } else if (Top + 6 < Count()) {
      ++Top;
    }
  }
  void PageUp() {
    const int last = Top + 6;
    if (last >= 7 && last <= 9) {
      Top = 1;
    } else if (last >= 10) {
      Top -= 6;
    }
  }
  void PageDown() { Top = Top + 10 < Count() ? Top + 6 : Count() - 6; }
  void First() {
    if (Count() >= 6) {
      Top = 1;
      Row = 0;
    }
  }
  void Last() {
    if (Count() >= 6) Top = Count() - 6;
    Row = kRows - 1;
  }
  void LineStart() { Column = 1; }
  void LineEnd() { Column = static_cast<int>(kEditWidth); }
  void Left() { Column = std::max(1, Column - 1); }
  void Right() { Column = std::min(39, Column + 1); }
  void EraseAtCursor() {
    if (static_cast<size_t>(Column) <= Line.size()) Line.erase(static_cast<size_t>(Column - 1), 1);
    LineModified = true;
  }
  void BlankLine() {
    Line.assign(37, ' ');
    TextScreen& s = p.screen;
    const int y = kFirstRow + Row;
    SetWindow(s, area::EditorLine(y));
    s.TextBackground(role::kEditorBackground);
    s.ClrScr();
    LineModified = true;
    DeleteAsked = true;
  }

  void Close() {
    Commit();
    TextScreen& s = p.screen;
    s.TextBackground(role::kBody);
    SetWindow(s, area::kQsoRowMarks);
    s.ClrScr();
    SetWindow(s, area::kScreen);
    if (Changed) {
      RewriteLog(p);
      for (const auto& [deleted, qso] : SharedChanges) {
        if (deleted) {
          JournalQsoDeleted(p, qso);
        } else {
          JournalQsoEdited(p, qso);
        }
      }
      BroadcastEditedQsos(p, EditedIds);
      if (p.setup.LoggingMode == kOperating) {
        p.clock.ShownHour = 24;
        p.clock.ShownMinute = 60;
      } else if (Count() > 0) {
        p.op.LastHourText = p.contest.QsoSummaryList.back().Hour();
        p.op.LastMinuteText = p.contest.QsoSummaryList.back().Minute();
      }
      if (Count() > 0) {
        std::string sent = p.contest.QsoSummaryList.back().Sent;
        sent.resize(std::min(sent.find(' '), sent.size()));
        p.op.LastSent = sent;
      }
      DrawScoreTable(p);
    }
    DrawRecentQsos(p);
    NormalColours(s);
    if (LastDeleted) StepSentNumber(p, -1);
  }

  void Run() {
    Top = Count() - 6;
    DrawAll();
    Open();
    for (;;) {
      DrawLine();
      OnKey(ReadInput());
      const bool moved = Top != OpenTop || Row != OpenRow;
      if (!moved && !Closing) continue;
      if (RefuseLine()) continue;
      ClearRefusal();
      const bool deleted = Commit();
      KeepSelectionOnQso();
      if (Closing || Count() == 0) break;  // an emptied list closes the editor
      // Down from the bottom row raises Top and the deletion lowers it again:
      // the rows are the same but the new selected row lacks its score columns.
      if (Top != OpenTop || deleted) DrawAll();
      Open();
    }
    Close();
  }
};

template <void (Editor::*F)()>
void Call(Editor& e, KeyPress /*k*/) {
  (e.*F)();
}

void Typed(Editor& e, KeyPress k) { e.Insert(static_cast<char>(k.key)); }

// Every other plain key is typed into the line, where the column takes it.
constexpr std::array kEditorKeys = {
    BindRun(1, key::kBackspace - 1, nullptr, &Typed),
    Bind(key::kBackspace, nullptr, &Call<&Editor::EraseLeftOfCursor>),
    BindRun(key::kBackspace + 1, key::kEnter - 1, nullptr, &Typed),
    Bind(key::kEnter, nullptr, &Call<&Editor::Finish>),
    BindRun(key::kEnter + 1, key::kEsc - 1, nullptr, &Typed),
    Bind(key::kEsc, nullptr, &Call<&Editor::Escape>),
    BindRun(key::kEsc + 1, 255, nullptr, &Typed),
    Bind(Ext(key::kUp), nullptr, &Call<&Editor::Up>),
    Bind(Ext(key::kDown), nullptr, &Call<&Editor::Down>),
    Bind(Ext(key::kPgUp), nullptr, &Call<&Editor::PageUp>),
    Bind(Ext(key::kPgDn), nullptr, &Call<&Editor::PageDown>),
    Bind(Ext(key::kCtrlHome), nullptr, &Call<&Editor::First>),
    Bind(Ext(key::kCtrlPgUp), nullptr, &Call<&Editor::First>),
    Bind(Ext(key::kCtrlEnd), nullptr, &Call<&Editor::Last>),
    Bind(Ext(key::kCtrlPgDn), nullptr, &Call<&Editor::Last>),
    Bind(Ext(key::kHome), nullptr, &Call<&Editor::LineStart>),
    Bind(Ext(key::kEnd), nullptr, &Call<&Editor::LineEnd>),
    Bind(Ext(key::kLeft), nullptr, &Call<&Editor::Left>),
    Bind(Ext(key::kRight), nullptr, &Call<&Editor::Right>),
    Bind(Ext(key::kDel), nullptr, &Call<&Editor::EraseAtCursor>),
    Bind(Ext(key::kAltY), nullptr, &Call<&Editor::BlankLine>),
    Bind(Ext(key::kAltE), nullptr, &Call<&Editor::Finish>),
    Bind(Ext(key::kAltX), nullptr, &Call<&Editor::Finish>),
};

Key Editor::ReadInput() { return NextInputFor(p.platform.keyboard, KeyTableOf<Editor>(kEditorKeys)); }

// After an extended key the selection stays on a QSO.
void Editor::OnKey(Key k) {
  DispatchKeyIn(KeyTableOf<Editor>(kEditorKeys), *this, UpperKey(k));
  if (IsExtended(k)) KeepSelectionOnQso();
}

}  // namespace

std::string EditLineOf(std::string_view line) {
  namespace col = summary_line;
  return ColumnText(line, Span(col::kBand, col::kTime)) + "    " +
         ColumnText(line, Span(col::kCall, col::kRcvd));
}

// The ranges follow the edit line: 1-3 band, 5-6 mode, 8-12 time, 17-28 call, 30-33 sent, 35-38
// received. A point fits only as in "1.8", a colon only between hour and minute.
bool EditCharAllowed(char c, int column) {
  if (c >= '0' && c <= '9')
    return InRange(column, {{1, 3}, {8, 9}, {11, 12}, {17, 28}, {30, 33}, {35, 38}});
  if ((c >= 'A' && c <= 'Z') || c == '?')
    return InRange(column, {{5, 6}, {17, 28}, {30, 33}, {35, 38}});
  if (c == '.') return column == 2;
  if (c == ':') return column == 10;
  if (c == '/') return InRange(column, {{17, 28}});
  if (c == ' ') return InRange(column, {{3, 4}, {7, 7}, {13, 29}, {32, 34}, {37, 38}});
  return false;
}

// Words are taken by their order, not their position, so a field shifted by inserting or deleting
// characters still lands in its own column; a blank typed inside a word makes two fields of it.
std::optional<std::string> CommitEditLine(std::string_view edit_line, std::string_view old_entry) {
  namespace col = summary_line;
  const std::string line = Fit(edit_line, kLineMax);
  // The six words of the edit line are these columns of the summary line.
  static constexpr std::array<Column, 6> kColumns = {col::kBand, col::kMode, col::kTime,
                                                     col::kCall, col::kSent, col::kRcvd};
  std::array<std::string, 6> fields;
  size_t pos = 0;
  for (size_t f = 0; f < fields.size(); ++f) {
    while (pos < line.size() && line[pos] == ' ') ++pos;
    const size_t start = pos;
    while (pos < line.size() && line[pos] != ' ') ++pos;
    std::string_view word(line.data() + start, pos - start);
    fields[f] = Fit(word.substr(0, std::min<size_t>(word.size(), col::kCall.width)), kColumns[f].width);
  }
  std::string& rcvd = fields[5];
  if (rcvd[0] >= '0' && rcvd[0] <= '9') {
    const size_t blank = rcvd.find(' ');
    // "7" becomes "007" and "45" becomes "045"; three or four digits stay, as does an exchange
    // that starts with a letter.
    if (blank == 1) rcvd = ("00" + rcvd).substr(0, 4);
    if (blank == 2) rcvd = ("0" + rcvd).substr(0, 4);
  }
  // An erased exchange is written as "?", which the replay reads as missing:
  // a blank column would let the next field (the DXCC label) pass for it.
  if (rcvd == "    ") rcvd = "?   ";
  if (fields[4] == "    ") fields[4] = "?   ";
  // A blank call sorts before "1", and so does one beginning with 0 or a slash.
  if (fields[3] < std::string_view("1")) return std::nullopt;
  std::string entry;
  ColumnWriter w(entry);
  w.Put(col::kDate, ColumnText(old_entry, col::kDate));
  for (size_t f = 0; f < fields.size(); ++f) w.Put(kColumns[f], fields[f]);
  return entry;
}

std::optional<EditLineRefusal> RefuseEditLine(std::string_view edit_line) {
  const std::string line = Fit(edit_line, kLineMax);
  struct Word {
    std::string_view text;
    int column = 0;  // 1-based, where the word starts (or would)
  };
  // Where each field stands in a freshly opened line: a missing one is typed there.
  static constexpr std::array<int, 7> kFieldColumns = {1, 5, 8, 17, 30, 35, 38};
  std::array<Word, 7> words{};
  size_t pos = 0;
  for (size_t f = 0; f < words.size(); ++f) {
    while (pos < line.size() && line[pos] == ' ') ++pos;
    const size_t start = pos;
    while (pos < line.size() && line[pos] != ' ') ++pos;
    const std::string_view text = std::string_view(line).substr(start, pos - start);
    words[f] = {text, text.empty() ? kFieldColumns[f] : static_cast<int>(start) + 1};
  }
  const auto& [band, mode, time, call, sent, rcvd, extra] = words;
  if (!extra.text.empty()) return EditLineRefusal{"a blank too many, fields shift", extra.column};
  bool is_band = false;
  for (int b = 1; b <= kBandCount; ++b) is_band = is_band || band.text == ShortBandLabel(b);
  if (!is_band) return EditLineRefusal{"band must be 1.8 3.5 7 14 21 28", band.column};
  if (mode.text != "CW" && mode.text != "SB") return EditLineRefusal{"mode must be CW or SB", mode.column};
  if (!IsLogTime(time.text)) return EditLineRefusal{"time must be hh:mm, 00:00-23:59", time.column};
  if (call.text.empty()) return EditLineRefusal{"no call; Alt+Y deletes a QSO", call.column};
  const bool letter = std::any_of(call.text.begin(), call.text.end(), [](char c) { return IsLetter(c); });
  const bool digit = std::any_of(call.text.begin(), call.text.end(), [](char c) { return IsDigit(c); });
  // A call from "0" or "/" would read as a deleted line.
  if (!letter || !digit || call.text < std::string_view("1")) {
    return EditLineRefusal{"call needs a letter and a digit", call.column};
  }
  if (call.text.size() > summary_line::kCall.width) return EditLineRefusal{"call longer than 12", call.column};
  if (sent.text.size() > summary_line::kSent.width) return EditLineRefusal{"sent longer than 4", sent.column};
  if (rcvd.text.size() > summary_line::kRcvd.width) return EditLineRefusal{"received longer than 4", rcvd.column};
  return std::nullopt;
}

bool RefuseEditOfUnlistedQsos(Program& p) {
  const int outside = QsosOutsideSummaryList(p.contest);
  if (outside <= 0) return false;
  TextScreen& s = p.screen;
  ClearWindow(s, area::kQsoRows, role::kNoticeBackground, role::kNotice);
  s.GotoXY(area::kRefusalColumn, area::kRefusalFirstRow);
  s.Write(std::to_string(outside) + (outside == 1 ? " QSO is" : " QSOs are") +
          " in the log file only: the list");
  s.GotoXY(area::kRefusalColumn, area::kRefusalFirstRow + 1);
  s.Write("of QSOs in memory was full. Editing them here");
  s.GotoXY(area::kRefusalColumn, area::kRefusalFirstRow + 2);
  s.Write("would drop them from the log, so it is off.");
  s.GotoXY(area::kRefusalColumn, area::kRefusalKeyRow);
  s.Write("Press any key.");
  ErrorTone(p.platform, false);
  p.platform.keyboard.NextKey();
  s.TextBackground(role::kBody);
  SetWindow(s, area::kQsoRowMarks);
  s.ClrScr();
  SetWindow(s, area::kScreen);
  DrawRecentQsos(p);
  NormalColours(s);
  return true;
}

void LogEditor(Program& p) {
  // Open needs at least one QSO to select.
  if (p.contest.QsoSummaryList.empty()) return;
  if (RefuseEditOfUnlistedQsos(p)) return;
  Editor editor(p);
  editor.Run();
}

namespace {

// The window, colours and cursor of the screen, put back when a notice is done.
class ScreenStateKept {
 public:
  explicit ScreenStateKept(TextScreen& s)
      : s_(s), x1_(s.WindowLeft()), y1_(s.WindowTop()), x2_(s.WindowRight()), y2_(s.WindowBottom()),
        x_(s.WhereX()), y_(s.WhereY()), fg_(s.Foreground()), bg_(s.Background()) {}
  ~ScreenStateKept() {
    s_.Window(x1_, y1_, x2_, y2_);
    s_.GotoXY(x_, y_);
    s_.TextColor(fg_);
    s_.TextBackground(bg_);
  }
  ScreenStateKept(const ScreenStateKept&) = delete;
  ScreenStateKept& operator=(const ScreenStateKept&) = delete;

 private:
  TextScreen& s_;
  int x1_, y1_, x2_, y2_, x_, y_, fg_, bg_;
};

// Rescores after the list changed at its end, as a deletion or its undo leaves it.
void AfterLastQsoChanged(Program& p) {
  auto& list = p.contest.QsoSummaryList;
  p.screen.TextBackground(role::kBody);
  RewriteLog(p);
  if (!list.empty()) {
    p.clock.ShownHour = static_cast<uint16_t>(HourValue(list.back()));
    std::string sent = list.back().Sent;
    sent.resize(std::min(sent.find(' '), sent.size()));
    p.op.LastSent = sent;
  }
  p.clock.ShownMinute = 60;
  DrawScoreTable(p);
  DrawRecentQsos(p);
  NormalColours(p.screen);
  StepBand(p, kSameBand);
}

}  // namespace

std::string DeletedQsoNotice(std::string_view summary_line) {
  namespace col = summary_line;
  const auto word = [&](Column c) {
    std::string text = ColumnText(summary_line, c);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  };
  return "Deleted " + word(col::kBand) + " " + word(col::kMode) + " " + word(col::kTime) + " " +
         word(col::kCall) + ". Alt+U undoes it";
}

void DeleteLastQso(Program& p) {
  auto& list = p.contest.QsoSummaryList;
  if (list.empty()) return;
  if (RefuseEditOfUnlistedQsos(p)) return;
  if (const std::string owner = RefuseChangeOfOthersQso(p, list.back()); !owner.empty()) {
    const ScreenStateKept state(p.screen);
    ClearWindow(p.screen, area::kLogHeadingRow, role::kNoticeBackground, role::kNotice);
    p.screen.Write("The last QSO is PC " + list.back().Origin.Station + "'s: delete it there");
    ErrorTone(p.platform, false);
    return;
  }
  const size_t last = list.size() - 1;
  DeletedQso kept;
  kept.Kept = list[last];
  kept.SerialBefore = p.op.SentSerial;
  BroadcastQsoDeleted(p, kept.Kept);
  EraseListedQso(p.contest, last);
  AfterLastQsoChanged(p);
  JournalQsoDeleted(p, kept.Kept);
  StepSentNumber(p, -1);
  kept.SerialAfter = p.op.SentSerial;
  // Alt+Y acts at once (and a stalled link can make Esc then Y of it): say
  // which QSO went and how to get it back.
  {
    const ScreenStateKept state(p.screen);
    ClearWindow(p.screen, area::kLogHeadingRow, role::kNoticeBackground, role::kNotice);
    p.screen.Write(DeletedQsoNotice(FormatSummaryLine(kept.Kept)));
  }
  p.op.LastDeletedQso = std::move(kept);
}

void RestoreDeletedQso(Program& p) {
  if (!p.op.LastDeletedQso) {
    ErrorTone(p.platform, false);
    return;
  }
  const DeletedQso kept = *p.op.LastDeletedQso;
  ForgetDeletedQso(p);
  ContestState& c = p.contest;
  // Back where it was: the end of the list, with its own year and frequency.
  // The rewrite gives it its line, score, multipliers and worked mark again.
  // For the station's other PCs it is logged anew.
  Qso back = kept.Kept;
  if (p.shared.Active) back.Origin = NextOwnOrigin(p);
  ListQso(c, back);
  AfterLastQsoChanged(p);
  if (p.shared.Active) JournalQsoLogged(p, back);
  BroadcastQsoLogged(p, c.QsoSummaryList.back());
  // The serial the deletion gave back, unless the operator has set another since.
  if (p.op.SentSerial == kept.SerialAfter && kept.SerialBefore != kept.SerialAfter) {
    StepSentNumber(p, +1);
  }
}

void ForgetDeletedQso(Program& p) {
  if (!p.op.LastDeletedQso) return;
  p.op.LastDeletedQso.reset();
  const ScreenStateKept state(p.screen);
  DrawLogHeading(p.screen);
}

ModeKeyRows LogEditorKeyTable() { return RowsOf("log editor", KeyTableOf<Editor>(kEditorKeys)); }

}  // namespace kolvarn
