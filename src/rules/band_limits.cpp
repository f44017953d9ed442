/*
 * Searches a small table of frequency ranges in order and returns the position of the match,
 * counted from 1.
 */
#include "rules/band_limits.h"

#include <array>
#include <cstddef>

namespace kolvarn {
namespace {

struct Limits {
  uint64_t low_hz;
  uint64_t high_hz;
};

// The order is the band numbering, and the ranges do not overlap, so at most one can match:
// 7,025,000 Hz fits the entry at index 2 and gives band 3.
constexpr std::array<Limits, 6> kBands = {{{1'800'000, 2'000'000},
                                           {3'500'000, 4'000'000},
                                           {7'000'000, 7'300'000},
                                           {14'000'000, 14'350'000},
                                           {21'000'000, 21'450'000},
                                           {28'000'000, 29'700'000}}};

}  // namespace

int ContestBandOf(uint64_t frequency_hz) {
  for (std::size_t i = 0; i < kBands.size(); ++i) {
    if (frequency_hz >= kBands[i].low_hz && frequency_hz <= kBands[i].high_hz) return static_cast<int>(i + 1);
  }
  return 0;
}

}  // namespace kolvarn
