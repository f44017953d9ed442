/*
 * Builds a contest log as text, one QSO per pass, from a seeded random generator. Band, mode and
 * minute carry over from one QSO to the next and change only by chance, while the call and the
 * received exchange are drawn afresh. The same seed repeats the same log with a given standard
 * library, as long as the order of the draws is kept.
 */
#include "log_generator.h"

#include <array>
#include <cstdio>
#include <random>
#include <string_view>

#include "contest_fixture.h"

namespace kolvarn::testing {

std::string GenerateQsoLines(int qsos, uint32_t seed) {
  static constexpr std::array<std::string_view, 24> kForeign = {
      "DL", "DK", "DJ", "OK", "OM", "SP", "SQ", "G",  "M",  "F",  "I",  "EA",
      "PA", "ON", "HA", "YO", "LZ", "YU", "JA", "JH", "K",  "W",  "N",  "VE"};
  // UA stands here three times, so it is drawn for three home calls in ten on average.
  static constexpr std::array<std::string_view, 10> kHome = {"UA", "RA", "RK", "RN", "RW",
                                                             "RZ", "UA", "R",  "UA", "RV"};
  static constexpr std::array<std::string_view, 12> kOblasts = {
      "MA", "SP", "MO", "KA", "NO", "SV", "TA", "KR", "RO", "VO", "NN", "MS"};
  static constexpr std::array<std::string_view, 6> kBands = {"1.8", "3.5", "7  ", "14 ", "21 ", "28 "};
  std::mt19937 rng(seed);
  // The upper bound is inclusive, hence n - 1; n must be at least 1, or it would wrap.
  auto below = [&rng](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
  auto letters = [&](size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += static_cast<char>('A' + below(26));
    return s;
  };
  std::string out;
  out.reserve(static_cast<size_t>(qsos) * 76);
  std::string band = "14 ";
  std::string mode = "CW";
  int minute = 0;
  for (int i = 1; i <= qsos; ++i) {
    // About one QSO in 40 draws a band, which may be the same one again.
    if (below(40) == 0) band = std::string(kBands[below(kBands.size())]);
    if (below(60) == 0) mode = mode == "CW" ? "SB" : "CW";
    if (below(3) == 0) ++minute;
    // Minute 1500 is one day and 60 minutes on, so it gives day 18 at 01:00.
    const int day = 17 + minute / 1440;
    char date[32], time[32], sent[32], rcvd[32];
    (void)std::snprintf(date, sizeof date, "MAR.%02d.2001", day);
    (void)std::snprintf(time, sizeof time, "%02d:%02d", (minute / 60) % 24, minute % 60);
    (void)std::snprintf(sent, sizeof sent, "%03d", i % 10000);
    LogLine line{.date = date, .band = band, .mode = mode, .time = time, .sent = sent};
    // Two in five QSOs are home calls, which send an oblast code; the others send a serial from
    // 001 to 900.
    if (below(5) < 2) {
      line.call = std::string(kHome[below(kHome.size())]) + static_cast<char>('0' + below(10)) +
                  letters(1 + below(3));
      line.rcvd = std::string(kOblasts[below(kOblasts.size())]);
    } else {
      line.call = std::string(kForeign[below(kForeign.size())]) +
                  static_cast<char>('0' + below(10)) + letters(1 + below(3));
      if (below(20) == 0) line.call += "/P";
      (void)std::snprintf(rcvd, sizeof rcvd, "%03zu", 1 + below(900));
      line.rcvd = rcvd;
    }
    out += line.Text() + "\r\n";
  }
  return out;
}

}  // namespace kolvarn::testing
