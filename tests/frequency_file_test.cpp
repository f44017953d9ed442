/*
 * Checks how a radio frequency is kept beside a logged QSO and found again. A frequency is first
 * placed in a contest band; a text key of band, mode, time and call then ties it to its QSO. Lines
 * formatted from the two are parsed back into entries, and matching pairs those entries with the
 * keys of the QSOs in the log. A frequency of 0 means unknown throughout.
 */
#include "logfile/frequency_file.h"

#include <gtest/gtest.h>

#include "rules/band_limits.h"

namespace kolvarn {
namespace {

TEST(BandLimits, EdgesAreInsideAndTheirNeighboursOutside) {
  struct Case {
    uint64_t hz;
    int band;
  };
  // Bands are numbered 1 to 6 from 1.8 to 28 MHz, and 0 means outside them all. Both edges belong
  // to the band: 7'300'000 gives 3, one hertz more gives 0.
  const Case cases[] = {
      {1'799'999, 0},  {1'800'000, 1},  {1'840'000, 1},  {2'000'000, 1},  {2'000'001, 0},
      {3'500'000, 2}, {3'999'999, 2}, {5'357'000, 0},  {7'000'000, 3},  {7'300'000, 3},
      {7'300'001, 0},  {10'120'000, 0}, {14'000'000, 4}, {14'350'000, 4}, {14'350'001, 0},
      {18'100'000, 0}, {21'450'000, 5}, {21'450'001, 0}, {28'000'000, 6}, {29'700'000, 6},
      {29'700'001, 0}, {145'000'000, 0}, {0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ContestBandOf(c.hz), c.band) << c.hz;
}

TEST(FrequencyFile, SitsBesideTheLog) {
  EXPECT_EQ(FrequencyFileOf("DL1ABC.log"), "DL1ABC.frq");
  EXPECT_EQ(FrequencyFileOf("/tmp/contest/UA1AAA.log"), "/tmp/contest/UA1AAA.frq");
  // Only a .log ending is swapped; any other name gets .frq added.
  EXPECT_EQ(FrequencyFileOf("old-log"), "old-log.frq");
}

TEST(FrequencyFile, LinesCarryHzAndTheQsoTheyBelongTo) {
  const std::string key = FrequencyKey(3, 1, "12", "34", "UA1AAA      ");
  EXPECT_EQ(key, "7 CW 12:34 UA1AAA");
  // Padding is dropped, the blank before the hour here and those after the call above, so that
  // keys compare equal as plain text.
  EXPECT_EQ(FrequencyKey(1, 2, " 7", "05", "DL2XYZ/P"), "1.8 SSB 7:05 DL2XYZ/P");
  EXPECT_EQ(FormatFrequencyLine(7'025'300, 3, key), "7025300 7 CW 12:34 UA1AAA\r\n");
  EXPECT_EQ(FormatFrequencyLine(0, 3, key), "") << "unknown frequency: no line";
  EXPECT_EQ(FormatFrequencyLine(14'025'000, 3, key), "") << "a frequency outside the QSO's band";

  // Two of the six lines survive. The others lack a number, lack a key, hold frequency 0 or start
  // with a non-digit; the last is accepted with a bare LF.
  const std::vector<FrequencyEntry> entries = ParseFrequencyFile(
      "7025300 7 CW 12:34 UA1AAA\r\n"
      "garbage\r\n"
      "14200000\r\n"
      "0 14 SSB 12:40 DL2XYZ\r\n"
      "x14200000 14 SSB 12:40 DL2XYZ\r\n"
      "14200000 14 SSB 12:41 DL2XYZ\n");
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].frequency_hz, 7'025'300u);
  EXPECT_EQ(entries[0].key, "7 CW 12:34 UA1AAA");
  EXPECT_EQ(entries[1].frequency_hz, 14'200'000u);
  EXPECT_EQ(entries[1].key, "14 SSB 12:41 DL2XYZ");
}

TEST(FrequencyFile, QsosFindTheirLinesInOrder) {
  const std::vector<FrequencyEntry> entries = {
      {7'001'000, "7 CW 12:00 A1A"},
      {7'002'000, "7 CW 12:01 B1B"},
      {7'003'000, "7 CW 12:01 B1B"},  // the same call twice in one minute
      {7'004'000, "7 CW 12:02 C1C"},
      {7'005'000, "7 CW 12:03 D1D"},
  };
  // A QSO logged without a radio (X1X), one deleted (C1C), one edited (D1D -> E1E).
  const std::vector<std::string> qsos = {"7 CW 12:00 A1A", "7 CW 12:00 X1X", "7 CW 12:01 B1B",
                                         "7 CW 12:01 B1B", "7 CW 12:03 E1E"};
  // One result per QSO, in log order. X1X finds no line and gets 0 without using one up, the two
  // B1B take their lines in turn, C1C's line is passed over, and E1E gets 0 because its key no
  // longer equals D1D's.
  EXPECT_EQ(MatchFrequencies(qsos, entries),
            (std::vector<uint64_t>{7'001'000, 0, 7'002'000, 7'003'000, 0}));
  // A line is used once. C1C's line comes after A1A's, so it is the second
  // C1C's: the first, logged without a radio, does not take it.
  EXPECT_EQ(MatchFrequencies({"7 CW 12:02 C1C", "7 CW 12:00 A1A", "7 CW 12:02 C1C"}, entries),
            (std::vector<uint64_t>{0, 7'001'000, 7'004'000}));
  // Lines moved out of order still find their QSOs.
  EXPECT_EQ(MatchFrequencies({"7 CW 12:00 A1A", "7 CW 12:01 B1B", "7 CW 12:02 C1C", "7 CW 12:03 D1D"},
                             {entries[4], entries[0], entries[3], entries[1]}),
            (std::vector<uint64_t>{7'001'000, 7'002'000, 7'004'000, 7'005'000}));
}

}  // namespace
}  // namespace kolvarn
