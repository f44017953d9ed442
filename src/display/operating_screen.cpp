/*
 * Paints the operating screen: frame and headings, score table, recent QSOs, rate graph, oblast
 * window and rig status. Each routine reads the Program and writes straight to the text screen,
 * whose window, colours and cursor are state shared by them all, so a routine often works in what
 * the one before it left set. RedrawOperatingScreen rebuilds everything from the background up and
 * gives the cursor back to the entry field at the end. The other routines repaint single parts
 * after a change.
 */
#include "display/operating_screen.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "display/call_checks.h"
#include "display/clock_line.h"
#include "display/entry_fields.h"
#include "display/help_panel.h"
#include "display/keyer_labels.h"
#include "display/station_panel.h"
#include "logfile/log_format.h"
#include "logfile/text_columns.h"
#include "platform/text.h"
#include "rules/bands.h"
#include "screen/screen_kit.h"

namespace kolvarn {

namespace {

constexpr std::string_view kLogHeadingText = "Mc  Md  UT      Station      Sent Rec Pts DXCC Obl";

// Text at a screen position, without a window of its own.
void WriteAt(TextScreen& s, Place at, std::string_view text) {
  // Replaces the window but sets no colours, so the text takes those in force and a caller must
  // choose them first.
  SetWindow(s, area::kScreen);
  GotoXY(s, at);
  // Text is cut at the screen's right edge instead of wrapping: from column 55 of 80, 26
  // characters fit.
  const int room = area::kScreen.x2 - at.x + 1;
  s.Write(text.substr(0, static_cast<size_t>(room)));
}

std::string RightAlignedText(const std::string& text, size_t width) {
  return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

// A number in at most `chars` characters: as it is, or in thousands ("123k")
// or millions when it is longer.
std::string Abbreviated(long value, size_t chars) {
  std::string text = std::to_string(value);
  for (const char* unit : {"k", "M", "G"}) {
    if (text.size() <= chars) return text;
    // Division drops the remainder, so 1999 in three characters becomes "1k". 1234567 in four goes
    // through "1234k", still too long, to "1M".
    value /= 1000;
    text = std::to_string(value) + unit;
  }
  // The loop tests a text before moving on to the next unit, so the one in G is tested here; if
  // even that is too long, asterisks fill the place.
  return text.size() <= chars ? text : std::string(chars, '*');
}

// One score-table row: each number right-aligned in its width, then a blank.
// A number as wide as its column would run into the one before it, and a
// longer one wrap the row into the next or scroll the TOTAL row away (counts
// of a log far beyond the limits): such a row is shown with every number too
// wide abbreviated, keeping one blank between columns.
std::string ScoreRow(const BandCounters& b, const std::array<size_t, 5>& widths) {
  const std::array<long, 5> values = {b.QsosCw, b.QsosSsb, b.Points, b.DxccMults, b.OblastMults};
  // The first column has no neighbour on its left: it may fill its width.
  const auto room = [&widths](size_t i) { return i == 0 ? widths[i] : widths[i] - 1; };
  // Checked for the whole row before anything is built. In a row that does not fit, numbers that
  // are short enough still come out unchanged, while 12345 in a later column of width 5 has room
  // for 4 and becomes "  12k".
  bool fits = true;
  for (size_t i = 0; i < values.size(); ++i) fits = fits && std::to_string(values[i]).size() <= room(i);
  std::string row;
  for (size_t i = 0; i < values.size(); ++i) {
    row += fits ? RightAligned(values[i], widths[i])
                : RightAlignedText(Abbreviated(values[i], room(i)), widths[i]);
  }
  return row + " ";
}

void WriteRepeated(TextScreen& s, uint8_t glyph, int count) {
  for (int i = 0; i < count; ++i) s.WriteChar(glyph);
}

void DrawRateBar(const Program& p, int block, int colour) {
  TextScreen& s = p.screen;
  const Rect bar = area::RateBar(block);
  ClearWindow(s, bar, role::kBody, colour);
  const Place bottom{1, bar.Height()};
  // Each element is written into the window's bottom row and scrolls the bar
  // up by one, so the half element ends on top. A part-filled twenty counts
  // as a half element.
  const int rate = std::max(p.rate.BlockRate[static_cast<size_t>(block)], 0);
  int elements = rate / 20;
  if (rate % 20 != 0) {
    GotoXY(s, bottom);
    WriteRepeated(s, static_cast<uint8_t>(glyph::kLowerHalfBlock), bar.Width());
  }
  for (; elements > 0; --elements) {
    GotoXY(s, bottom);
    WriteRepeated(s, static_cast<uint8_t>(glyph::kFullBlock), bar.Width());
  }
}

void DrawRateAxisAndFigure(const Program& p) {
  TextScreen& s = p.screen;
  s.TextColor(role::kBodyText);
  SetWindow(s, area::kRateAxis);
  s.Write("0");
  s.WriteChar(static_cast<uint8_t>(glyph::kLeftArrow));
  WriteRepeated(s, 196, 5);
  s.Write("min");
  WriteRepeated(s, 196, 5);
  s.WriteChar(static_cast<uint8_t>(glyph::kRightArrow));
  s.Write("60");
  SetWindow(s, area::kRateValue);
  s.Write(RightAligned(p.rate.Rate, 3).substr(0, 3));
}

int RateBarColour(const RateGraphState& r, int block) {
  return block == r.RateBlock ? role::kRateBarCurrent : role::kRateBarPast;
}

}  // namespace

void DrawOperatingScreen(const Program& p) {
  TextScreen& s = p.screen;
  // The frame comes first because it clears the title bar and the body, which would wipe out
  // anything drawn there earlier.
  DrawScreenFrame(p, p.setup.ContestName, p.setup.LoggingMode);
  DrawMode(p);
  DrawScoreTable(p);
  ClearWindow(s, area::kHintLine, role::kStatusBackground, role::kHint);
  if (p.setup.LoggingMode == kOperating) s.Write(" Ctrl+C for \"needed mult:");
  SetWindow(s, area::kNeededMultMark);
  s.ClrScr();
  s.WriteChar(static_cast<uint8_t>(glyph::kUpArrow));
  ClearWindow(s, area::kEntryLine, role::kEntryBackground, role::kEntryText);
  s.Write(" ");
  s.Write(PaddedBandLabel(p.setup.Band));
  s.Write(" ");
  s.Write(ModeLabel(p.setup.Mode));
  // Just the colons of the time; the digits come from DrawClockLine. The entry line has been
  // cleared here, so its fields have to be drawn again after this.
  s.Write("   :  :");
}

// Repaints the heading row alone, with the same text and position as DrawScreenFrame uses.
void DrawLogHeading(TextScreen& s) {
  ClearWindow(s, area::kLogHeadingRow, role::kBody, role::kFrame);
  WriteAt(s, area::kLogHeading, kLogHeadingText);
}

// Title and mode are parameters, so the frame can be drawn with others than those in the setup;
// the call in the log's title still comes from there.
void DrawScreenFrame(const Program& p, std::string_view title, int logging_mode) {
  TextScreen& s = p.screen;
  title = title.substr(0, area::kTitleMax);
  ClearWindow(s, area::kTitleBar, role::kTitleBackground, role::kTitle);
  GotoXY(s, Inside(area::kTitleBar, area::kTitle));
  s.Write(title);
  s.TextColor(role::kHelpKey);
  WriteAt(s, area::kHelpKey, "Alt+H = HELP");
  SetWindow(s, area::kBody);
  s.TextBackground(role::kBody);
  s.ClrScr();
  SetWindow(s, area::kScreen);
  DrawFrame(s, area::kScoreFrame, role::kFrame);
  WriteAt(s, area::kScoreHeading, "Band    QSOs:   Pts  DXCC Obl");
  WriteAt(s, area::kScoreModeHeading, "CW  SSB");
  for (int band = 1; band <= kBandCount; ++band) WriteAt(s, area::BandLabel(band), PaddedBandLabel(band));
  WriteAt(s, area::kQsosPerMultLabel, "QSOs");
  WriteAt(s, area::kPerMultLabel, "per Mult");
  if (logging_mode == kOperating) {
    WriteAt(s, area::kRateLabel, "Rate:     QSOs/Hour");
  } else {
    s.TextColor(role::kWritelogLabel);
    WriteAt(s, area::kWritelogLabel, "WRITELOG mode");
  }
  SetWindow(s, area::kScreen);
  DrawFrame(s, area::kLogFrame, role::kFrame);
  WriteAt(s, area::kLogHeading, kLogHeadingText);
  WriteAt(s, area::kLogTitle, " " + p.setup.OwnCall + " log: ");
  ClearWindow(s, area::kTotalLabel, role::kEntryBackground, role::kEntryText);
  s.Write("TOTAL");
  SetWindow(s, area::kColourBlock);
  for (int row = 1; row <= static_cast<int>(role::kColourBlockRows.size()); ++row) {
    s.TextColor(role::kColourBlockRows[static_cast<size_t>(row - 1)]);
    s.GotoXY(1, row);
    WriteRepeated(s, static_cast<uint8_t>(glyph::kFullBlock), area::kColourBlockWidth);
  }
}

void DrawMode(const Program& p) {
  TextScreen& s = p.screen;
  SetWindow(s, area::kModeLabel);
  s.Write(ModeLabel(p.setup.Mode));
  // Both areas are blanked before the mode is looked at, so the CW labels disappear when the new
  // mode has no keys to show.
  ClearWindow(s, area::kStatusRows, role::kStatusBackground, role::kStatusText);
  ClearWindow(s, area::kFunctionKeyRows, role::kStatusBackground, role::kBottomRows);
  if (p.setup.Mode == kCw) {
    DrawFunctionKeyBar(s, true);
    ShowEnterStyle(p);
    DrawSenderLabel(p);
    NormalColours(s);
    if (p.setup.LoggingMode == kOperating) DrawSpeed(p);
  } else if (p.platform.voice.player != nullptr) {
    // Recorded messages: the same keys send them, and the sign shows it.
    DrawFunctionKeyBar(s, true);
    DrawSenderLabel(p);
    NormalColours(s);
  }
  s.TextBackground(role::kEntryBackground);
}

void DrawBand(const Program& p) {
  TextScreen& s = p.screen;
  // The band label is written in the colours in force. The oblast window ends in the normal ones,
  // so the entry line's text colour is set again before the label.
  if (p.op.OblastWindowShown) {
    DrawOblastWindow(p);
    s.TextColor(role::kEntryText);
  }
  SetWindow(s, area::kBandLabel);
  s.Write(PaddedBandLabel(p.setup.Band));
}

// Bands count from 1, and a band's number is also its row in the window. The current band's row
// takes the entry line's colours, so a change of band needs this table drawn again.
void DrawScoreTable(const Program& p) {
  TextScreen& s = p.screen;
  const auto& score = p.contest.BandScore;
  SetWindow(s, area::kScoreRows);
  for (int band = 1; band <= kBandCount; ++band) {
    const bool current = band == p.setup.Band;
    s.TextBackground(current ? role::kEntryBackground : role::kBody);
    s.TextColor(current ? role::kEntryText : role::kBodyText);
    s.GotoXY(1, band);
    s.Write(ScoreRow(score[static_cast<size_t>(band)], area::kScoreColumns));
  }
  // Element 7 feeds both the totals row and the QSOs per multiplier.
  const BandCounters& t = score[7];
  ClearWindow(s, area::kQsosPerMult, role::kBody, role::kBodyText);
  const long mults = long{t.DxccMults} + t.OblastMults;
  // Worked out in whole tenths and cut, not rounded: 350 QSOs and 40 multipliers give 3500 / 40 =
  // 87, shown as " 8.7". Without multipliers it is 0, which avoids a division by zero.
  const long q = mults > 0 ? (long{t.QsosCw} + t.QsosSsb) * 10 / mults : 0;
  s.Write((RightAligned(q / 10, 2) + "." + std::to_string(q % 10)).substr(0, 4));
  SetWindow(s, area::kScoreTotals);
  NormalColours(s);
  s.Write(ScoreRow(t, area::kTotalsColumns));
}

void DrawOblastWindow(const Program& p) {
  TextScreen& s = p.screen;
  const int band = p.setup.Band;
  ClearWindow(s, area::kOblastWindow, role::kPanelBackground, role::kOblastTitle);
  s.Write("  KOLVARN OBLASTs on ");
  s.Write(ShortBandLabel(band));
  s.Write(":");
  s.NewLine();
  for (int i = 0; i < kOblastCount; ++i) {
    // Cells count from 0, but the flags and the names from 1: cell 0 shows oblast 1.
    const bool worked = p.contest.OblastMultFlags[static_cast<size_t>(i) + 1][static_cast<size_t>(band)];
    s.TextColor(worked ? role::kOblastWorked : role::kOblastNeeded);
    GotoXY(s, area::OblastCell(i));
    s.Write(p.ref.OblastList[static_cast<size_t>(i) + 1]);
    s.Write(" ");
  }
  NormalColours(s);
}

void DrawRecentQsos(const Program& p) {
  TextScreen& s = p.screen;
  // The last QSOs whatever their number: the list stops at its limit, the log goes on.
  const auto& list = p.contest.RecentQsos;
  ClearWindow(s, area::kRecentQsos, role::kBody, role::kBodyText);
  const size_t n = list.size();
  const auto rows = static_cast<size_t>(area::kRecentQsos.Height());
  size_t first = 0;
  // A short list is pushed down so that the newest QSO stands on the bottom row: with 3 QSOs and
  // 10 rows, seven line feeds put the first on row 8. With 25 QSOs, first is 15 and the last ten
  // are shown.
  if (n < rows) {
    for (size_t i = n; i < rows; ++i) s.NewLine();
  } else {
    first = n - rows;
  }
  for (size_t i = first; i < n; ++i) {
    const std::string text = FormatSummaryLine(list[i]);
    const std::string_view line = text;
    s.Write(ColumnView(line, Span(summary_line::kBand, summary_line::kTime)));
    s.Write("    ");
    // substr throws when its start lies beyond the end, so a line too short to reach the call
    // column yields an empty text here.
    s.Write(line.substr(std::min(summary_line::kCall.start, line.size())));
    // No line feed after the last QSO, as on the bottom row it would scroll the top one away.
    if (i + 1 < n) s.NewLine();
  }
}

void DrawRateGraph(const Program& p) {
  const RateGraphState& r = p.rate;
  // With no block recorded yet, the axis and the figure are left out too.
  if (r.LastRateBlock == 0) return;
  for (int block = 1; block <= 6; ++block) {
    // A negative entry is skipped altogether, leaving its place untouched, whereas a rate of 0
    // clears the bar.
    if (r.BlockRate[static_cast<size_t>(block)] >= 0) DrawRateBar(p, block, RateBarColour(r, block));
  }
  DrawRateAxisAndFigure(p);
}

void DrawRateGraphChange(const Program& p, int previous_block) {
  const RateGraphState& r = p.rate;
  DrawRateBar(p, r.RateBlock, RateBarColour(r, r.RateBlock));
  // The block just left must change from the current colour to the past one: going from 2 to 3
  // draws both bars. 0 means there was no block before, and an unchanged block needs no second
  // bar.
  if (previous_block != 0 && previous_block != r.RateBlock) {
    DrawRateBar(p, previous_block, RateBarColour(r, previous_block));
  }
  DrawRateAxisAndFigure(p);
}

void DrawRigStatus(const Program& p) {
  const RigState& rig = p.rig;
  // An empty status leaves its place as it is; nothing is cleared.
  if (rig.Status.empty()) return;
  TextScreen& s = p.screen;
  // One column wider than the text: writing a window's last cell would scroll it.
  SetWindow(s, area::kRigStatus);
  s.TextBackground(role::kStatusBackground);
  s.TextColor(rig.StatusColour);
  s.Write(rig.Status);
}

void RedrawOperatingScreen(const Program& p) {
  DrawOperatingScreen(p);
  DrawBand(p);
  DrawRecentQsos(p);
  if (p.setup.LoggingMode == kOperating) DrawRateGraph(p);
  // From here to the call field the entry line is filled in again, after DrawOperatingScreen has
  // cleared it.
  DrawClockLine(p);
  DrawSentNumber(p);
  DrawRcvdField(p);
  DrawCallField(p);
  // The help panel takes the right-hand column for itself: while it is visible, neither the
  // station panel nor the call checks nor the needed multipliers are drawn.
  if (p.help.HelpVisible) {
    ShowHelpPanel(p.screen, p.help);
  } else {
    if (p.roster.PanelShown) DrawStationPanel(p.screen, p.roster.PanelLines);
    DrawCallChecks(p);
    // Needs at least two characters typed and a call matched to an entity (index above 0). A dupe
    // gets its notice from DrawCallChecks instead.
    const bool needed = p.op.NeededMultOn && p.entry.Call.size() >= 2 && p.contest.Analysis.EntityIndex > 0;
    if (needed && !p.entry.IsDupe) ShowNeededMults(p.screen, p.contest);
  }
  DrawRigStatus(p);
  // Has to stay last, because the drawing before it moves the window and the cursor away from the
  // field being typed in.
  RestoreEntryCursor(p);
}

}  // namespace kolvarn
