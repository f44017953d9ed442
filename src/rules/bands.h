// Band and mode labels and the worked-mark column of a band and mode.
#pragma once

#include <string_view>

namespace kolvarn {

// "1.8", "3.5", "7  ", "14 ", "21 ", "28 " for bands 1..6.
std::string_view PaddedBandLabel(int band);
// "1.8", "3.5", "7", "14", "21", "28".
std::string_view ShortBandLabel(int band);
// "CW" for 1, "SB" for 2.
std::string_view ModeLabel(int mode);
// Position (11..22) of the band-and-mode mark in a worked record.
inline int WorkedColumnOf(int band, int mode) { return mode + 2 * band + 8; }

}  // namespace kolvarn
