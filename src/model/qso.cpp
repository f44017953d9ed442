/*
 * Cuts day, hour and minute from a QSO's texts by fixed position.
 */
#include "model/qso.h"

namespace kolvarn {

namespace {

std::string Part(const std::string& text, size_t start, size_t width) {
  // substr throws when start is past the end; such text gives blanks.
  std::string out = start < text.size() ? text.substr(start, width) : std::string();
  out.resize(width, ' ');
  return out;
}

}  // namespace

std::string Qso::Day() const { return Part(Date, 0, 6); }
std::string Qso::Hour() const { return Part(Time, 0, 2); }
// Position 3 skips the colon: "12:34" gives "34".
std::string Qso::Minute() const { return Part(Time, 3, 2); }

}  // namespace kolvarn
