// Which contest band a radio frequency lies in, by the usual amateur band
// limits (IARU regions taken together).
#pragma once

#include <cstdint>

namespace kolvarn {

// BandIndex 1..6 for a frequency in Hz inside 1.8-2.0, 3.5-4.0, 7.0-7.3,
// 14.0-14.35, 21.0-21.45 or 28.0-29.7 MHz (edges included); 0 outside them.
int ContestBandOf(uint64_t frequency_hz);

}  // namespace kolvarn
