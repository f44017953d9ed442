/*
 * Turns the band counters into the text that ends the log and works out the final score.
 * FormatScoreTable builds the whole section in one string, taking each band's row and the totals
 * row from CounterRow and the last figure from FinalScore. It reads the counters without changing
 * them, and the totals come from entry 7 rather than from adding up the bands, so whoever counts a
 * QSO must update both.
 */
#include "logfile/score_table.h"

#include <cstdio>
#include <string_view>

#include "rules/bands.h"

namespace kolvarn {

namespace {

// Right-aligns with blanks; a number wider than the column is kept whole and pushes the rest of
// the row right.
std::string Padded(int32_t value, int width) {
  char buffer[32];
  (void)std::snprintf(buffer, sizeof buffer, "%*d", width, static_cast<int>(value));
  return buffer;
}

// w1 makes up for the label's length: "Total" (5) with 8 ends the CW count at column 13, as a
// three-character label with 10 does.
std::string CounterRow(const BandCounters& c, std::string_view label, int w1) {
  std::string row(label);
  row += Padded(c.QsosCw, w1);
  row += Padded(c.QsosSsb, 6);
  row += Padded(c.Points, 7);
  row += Padded(c.DxccMults, 7);
  row += Padded(c.OblastMults, 6);
  return row;
}

}  // namespace

int32_t FinalScore(const ContestState& contest) {
  const BandCounters& t = contest.BandScore[7];
  // Unsigned arithmetic wraps like the 32-bit signed product of the original
  // counters without the undefined behaviour of a signed overflow.
  const uint32_t mults = static_cast<uint32_t>(t.DxccMults) + static_cast<uint32_t>(t.OblastMults);
  // 120 points with 10 + 5 multipliers give 1800; 100000 points with 30000 would wrap to
  // -1294967296.
  return static_cast<int32_t>(static_cast<uint32_t>(t.Points) * mults);
}

std::string FormatScoreTable(const ContestState& contest) {
  const std::string dashes(40, '-');
  const BandCounters& t = contest.BandScore[7];
  std::string out;
  auto line = [&out](std::string_view text) {
    out += text;
    out += "\r\n";
  };
  line("<END-OF-LOG>");
  line("");
  line("SCORE TABLE:");
  line(dashes);
  line("Band         QSOs:   Points  DXCC  Obls");
  line("           CW    SB");
  line(dashes);
  for (int band = 1; band <= kBandCount; ++band)
    line(CounterRow(contest.BandScore[band], PaddedBandLabel(band), 10));
  line("");
  line(CounterRow(t, "Total", 8));
  line(dashes);
  line("");
  line("Total  QSOs:" + Padded(static_cast<int32_t>(static_cast<uint32_t>(t.QsosCw) +
                                                     static_cast<uint32_t>(t.QsosSsb)),
                               7));
  line("       Points:" + Padded(t.Points, 5));
  const int32_t mults = static_cast<int32_t>(static_cast<uint32_t>(t.DxccMults) +
                                             static_cast<uint32_t>(t.OblastMults));
  line("       Mults:" + Padded(mults, 6));
  line("");
  // With 120 points, 10 and 5 this reads "FINAL SCORE:    120 * (10 + 5) = 1800". Its early ':'
  // keeps IsQsoLine from taking it for a QSO, however long it grows.
  line("FINAL SCORE:" + Padded(t.Points, 7) + " * (" + std::to_string(t.DxccMults) + " + " +
       std::to_string(t.OblastMults) + ") = " + std::to_string(FinalScore(contest)));
  line(dashes);
  line("<END-OF-FILE>");
  return out;
}

}  // namespace kolvarn
