/*
 * Picks labels from tables indexed directly by band number; entry 0 serves every number outside
 * 1..6, so a bad index never reaches the arrays.
 */
#include "rules/bands.h"

#include <array>

namespace kolvarn {

namespace {
constexpr std::array<std::string_view, 7> kPadded = {"   ", "1.8", "3.5", "7  ", "14 ", "21 ", "28 "};
constexpr std::array<std::string_view, 7> kShort = {"", "1.8", "3.5", "7", "14", "21", "28"};
}  // namespace

std::string_view PaddedBandLabel(int band) { return band >= 1 && band <= 6 ? kPadded[band] : kPadded[0]; }
std::string_view ShortBandLabel(int band) { return band >= 1 && band <= 6 ? kShort[band] : kShort[0]; }
// Any mode other than 2, 0 included, reads "CW".
std::string_view ModeLabel(int mode) { return mode == 2 ? "SB" : "CW"; }

}  // namespace kolvarn
