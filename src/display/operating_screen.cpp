#include "display/operating_screen.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "display/call_checks.h"
#include "display/keyer_labels.h"
#include "logfile/text_columns.h"
#include "platform/text.h"
#include "rules/bands.h"
#include "screen/screen_kit.h"

namespace kolvarn {

namespace {

// Text at a screen position, without a window of its own.
void WriteAt(TextScreen& s, int x, int y, std::string_view text) {
  s.Window(1, 1, TextScreen::kCols, TextScreen::kRows);
  s.GotoXY(x, y);
  const int room = TextScreen::kCols - x + 1;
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
    value /= 1000;
    text = std::to_string(value) + unit;
  }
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
  ClearWindow(s, 3 * block + 2, 5, 3 * block + 3, 11, 1, colour);
  // Each element is written into the window's bottom row and scrolls the bar
  // up by one, so the half element ends on top. A part-filled twenty counts
  // as a half element.
  const int rate = p.rate.Rate;
  int elements = rate / 20;
  if (rate % 20 != 0) {
    s.GotoXY(1, 7);
    WriteRepeated(s, static_cast<uint8_t>(glyph::kLowerHalfBlock), 2);
  }
  for (; elements > 0; --elements) {
    s.GotoXY(1, 7);
    WriteRepeated(s, static_cast<uint8_t>(glyph::kFullBlock), 2);
  }
}

}  // namespace

void DrawOperatingScreen(const Program& p) {
  TextScreen& s = p.screen;
  DrawScreenFrame(p, p.setup.ContestName, p.setup.LoggingMode);
  DrawMode(p);
  DrawScoreTable(p);
  ClearWindow(s, 55, 21, 80, 21, kBlack, kLightCyan);
  if (p.setup.LoggingMode == kOperating) s.Write(" Ctrl+C for \"needed mult:");
  SetWindow(s, area::kNeededMultMark);
  s.ClrScr();
  s.WriteChar(static_cast<uint8_t>(glyph::kUpArrow));
  ClearWindow(s, 3, 21, 53, 21, kLightGray, kBlue);
  s.Write(" ");
  s.Write(PaddedBandLabel(p.setup.Band));
  s.Write(" ");
  s.Write(ModeLabel(p.setup.Mode));
  s.Write("   :  :");
}

void DrawScreenFrame(const Program& p, std::string_view title, int logging_mode) {
  TextScreen& s = p.screen;
  title = title.substr(0, 64);
  ClearWindow(s, 1, 1, 80, 3, kBlack, kCyan);
  s.GotoXY(30, 1);
  s.Write(title);
  s.TextColor(kLightGray);
  WriteAt(s, 68, 1, "Alt+H = HELP");
  s.Window(2, 2, 80, 22);
  s.TextBackground(kBlue);
  s.ClrScr();
  SetWindow(s, area::kScreen);
  DrawFrame(s, 23, 2, 54, 12, kLightGray);
  WriteAt(s, 25, 3, "Band    QSOs:   Pts  DXCC Obl");
  WriteAt(s, 32, 4, "CW  SSB");
  for (int band = 1; band <= kBandCount; ++band) WriteAt(s, 25, 4 + band, PaddedBandLabel(band));
  WriteAt(s, 19, 2, "QSOs");
  WriteAt(s, 15, 3, "per Mult");
  if (logging_mode == kOperating) {
    WriteAt(s, 3, 4, "Rate:     QSOs/Hour");
  } else {
    s.TextColor(kWhite);
    WriteAt(s, 6, 7, "WRITELOG mode");
  }
  SetWindow(s, area::kScreen);
  DrawFrame(s, 2, 12, 54, 22, kLightGray);
  WriteAt(s, 4, 13, "Mc  Md  UT      Station      Sent Rec Pts DXCC Obl");
  WriteAt(s, 7, 12, " " + p.setup.OwnCall + " log: ");
  ClearWindow(s, 24, 11, 29, 11, kLightGray, kBlue);
  s.Write("TOTAL");
  s.Window(1, 1, 12, 4);
  const int colours[3] = {kWhite, kLightBlue, kLightRed};
  for (int row = 0; row < 3; ++row) {
    s.TextColor(colours[row]);
    s.GotoXY(1, row + 1);
    WriteRepeated(s, static_cast<uint8_t>(glyph::kFullBlock), 12);
  }
}

void DrawMode(const Program& p) {
  TextScreen& s = p.screen;
  s.Window(8, 21, 11, 21);
  s.Write(ModeLabel(p.setup.Mode));
  ClearWindow(s, 55, 21, 79, 22, kBlack, kBlue);
  ClearWindow(s, area::kFunctionKeyRows, kBlack, kLightGray);
  if (p.setup.Mode == kCw) {
    DrawFunctionKeyBar(s, true);
    ShowEnterStyle(p);
    DrawSenderLabel(p);
    NormalColours(s);
    if (p.setup.LoggingMode == kOperating) DrawSpeed(p);
  }
  s.TextBackground(kLightGray);
}

void DrawBand(const Program& p) {
  TextScreen& s = p.screen;
  if (p.op.OblastWindowShown) {
    DrawOblastWindow(p);
    s.TextColor(kBlue);
  }
  s.Window(4, 21, 7, 21);
  s.Write(PaddedBandLabel(p.setup.Band));
}

void DrawScoreTable(const Program& p) {
  TextScreen& s = p.screen;
  const auto& score = p.contest.BandScore;
  s.Window(29, 5, 53, 11);
  for (int band = 1; band <= kBandCount; ++band) {
    const bool current = band == p.setup.Band;
    s.TextBackground(current ? kLightGray : kBlue);
    s.TextColor(current ? kBlue : kLightGray);
    s.GotoXY(1, band);
    s.Write(ScoreRow(score[static_cast<size_t>(band)], {5, 5, 6, 4, 4}));
  }
  const BandCounters& t = score[7];
  ClearWindow(s, 14, 2, 18, 2, kBlue, kLightGray);
  const long mults = long{t.DxccMults} + t.OblastMults;
  const long q = mults > 0 ? (long{t.QsosCw} + t.QsosSsb) * 10 / mults : 0;
  s.Write((RightAligned(q / 10, 2) + "." + std::to_string(q % 10)).substr(0, 4));
  s.Window(30, 11, 54, 11);
  s.TextBackground(kLightGray);
  s.TextColor(kBlue);
  s.Write(ScoreRow(t, {4, 5, 6, 4, 4}));  // 24 columns: the window's last would scroll it
}

void DrawOblastWindow(const Program& p) {
  TextScreen& s = p.screen;
  const int band = p.setup.Band;
  ClearWindow(s, 55, 2, 80, 14, kLightGray, kBlue);
  s.Write("  KOLVARN OBLASTs on ");
  s.Write(ShortBandLabel(band));
  s.Write(":");
  s.NewLine();
  for (int i = 0; i < kOblastCount; ++i) {
    const bool worked = p.contest.OblastMultFlags[static_cast<size_t>(i) + 1][static_cast<size_t>(band)];
    s.TextColor(worked ? kBlack : kWhite);
    s.GotoXY((i / 12) * 3 + 3, (i % 12) + 2);
    s.Write(p.ref.OblastList[static_cast<size_t>(i) + 1]);
    s.Write(" ");
  }
  s.TextBackground(kLightGray);
  s.TextColor(kBlue);
}

void DrawRecentQsos(const Program& p) {
  TextScreen& s = p.screen;
  const auto& list = p.contest.QsoSummaryList;
  ClearWindow(s, 4, 14, 53, 20, kBlue, kLightGray);
  const size_t n = list.size();
  size_t first = 0;
  if (n < 7) {
    for (size_t i = n; i < 7; ++i) s.NewLine();
  } else {
    first = n - 7;
  }
  for (size_t i = first; i < n; ++i) {
    const std::string_view line = list[i];
    s.Write(ColumnView(line, Span(summary_line::kBand, summary_line::kTime)));
    s.Write("    ");
    s.Write(line.substr(std::min(summary_line::kCall.start, line.size())));
    if (i + 1 < n) s.NewLine();
  }
}

void DrawRateGraph(Program& p) {
  TextScreen& s = p.screen;
  RateGraphState& r = p.rate;
  unsigned sum = 0;
  for (size_t slot = 1; slot <= 10; ++slot) sum += p.contest.MinuteQsoCounts[slot];
  r.Rate = static_cast<uint16_t>(6 * sum);
  p.contest.MinuteQsoCounts[r.MinuteSlot] = 0;
  DrawRateBar(p, r.RateBlock, 6);
  if (r.LastRateBlock != 0 && r.LastRateBlock != r.RateBlock) DrawRateBar(p, r.LastRateBlock, 7);
  r.LastRateBlock = r.RateBlock;
  s.TextColor(kLightGray);
  s.Window(4, 11, 22, 11);
  s.Write("0");
  s.WriteChar(static_cast<uint8_t>(glyph::kLeftArrow));
  WriteRepeated(s, 196, 5);
  s.Write("min");
  WriteRepeated(s, 196, 5);
  s.WriteChar(static_cast<uint8_t>(glyph::kRightArrow));
  s.Write("60");
  s.Window(9, 4, 12, 4);
  s.Write(RightAligned(r.Rate, 3).substr(0, 3));
}

}  // namespace kolvarn
