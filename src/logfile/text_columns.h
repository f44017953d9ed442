// The fixed-column lines of the log file and of the exported files: the
// column layouts of the QSO line and of the summary line, and the helpers that
// write and read them. Every writer and reader goes through these names, so a
// column cannot be read where it was not written.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kolvarn {

// Every line the program writes to a file ends so, whatever the platform.
inline constexpr std::string_view kCrLf = "\r\n";

// Appends text and blanks up to width; a longer text is kept whole.
inline void AppendPadded(std::string& out, std::string_view text, size_t width) {
  out += text;
  if (text.size() < width) out.append(width - text.size(), ' ');
}

// A column of a fixed-column line: 0-based first character and width.
struct Column {
  size_t start;
  size_t width;
  constexpr size_t end() const { return start + width; }
};

// From the first character of one column to the last of another.
constexpr Column Span(Column first, Column last) { return {first.start, last.end() - first.start}; }
// The first width characters of a column.
constexpr Column Head(Column c, size_t width) { return {c.start, width}; }

// The text of a column; a line that ends inside it gives what is there.
inline std::string_view ColumnView(std::string_view line, Column c) {
  if (c.start >= line.size()) return {};
  return line.substr(c.start, c.width);
}

// The text of a column blank padded to its width, also where the line is short.
inline std::string ColumnText(std::string_view line, Column c) {
  std::string out(ColumnView(line, c));
  out.resize(c.width, ' ');
  return out;
}

// Writes the columns of a line in order: the layout's gap since the previous
// column (blanks, or the separator character given), then the text. Put pads
// the text to the column's width; PutAsIs writes it as it stands. The gaps
// come from the layout, not from what was written, so an over-long text is
// kept whole and pushes what follows, as a short one pulls it.
class ColumnWriter {
 public:
  explicit ColumnWriter(std::string& out) : out_(out) {}
  void Put(Column c, std::string_view text, char separator = ' ') {
    Gap(c, separator);
    AppendPadded(out_, text, c.width);
  }
  void PutAsIs(Column c, std::string_view text, char separator = ' ') {
    Gap(c, separator);
    out_ += text;
  }

 private:
  void Gap(Column c, char separator) {
    if (c.start > end_) out_.append(c.start - end_, separator);
    end_ = c.end();
  }
  std::string& out_;
  size_t end_ = 0;
};

// The 74-character QSO line of the log file:
// "MAR.17.2001  20M  CW  12:34  DL1ABC       599 001   599 MA    DL    MA  10"
namespace qso_line {
inline constexpr Column kDate{0, 6};   // "MAR.17"
inline constexpr Column kYear{7, 4};   // after a '.'
inline constexpr Column kBand{13, 3};
inline constexpr Column kMode{18, 2};
inline constexpr Column kHour{22, 2};
inline constexpr Column kMinute{25, 2};  // after a ':'
inline constexpr Column kCall{29, 12};
inline constexpr Column kSentReport{42, 4};
inline constexpr Column kSent{46, 4};
inline constexpr Column kRcvdReport{52, 4};
inline constexpr Column kRcvd{56, 4};
inline constexpr Column kDxcc{62, 4};
inline constexpr Column kOblast{68, 2};
inline constexpr Column kPoints{72, 2};
inline constexpr Column kDateAndYear = Span(kDate, kYear);
inline constexpr Column kTime = Span(kHour, kMinute);
inline constexpr size_t kLength = kPoints.end();  // 74
inline constexpr size_t kCut = 78;                 // should a field be too long
}  // namespace qso_line

// The 52-character summary line kept for every QSO in memory:
// "MAR.1720M CW 12:34 DL1ABC       001  MA   10 DL   MA"
namespace summary_line {
inline constexpr Column kDate{0, 6};
inline constexpr Column kBand{6, 3};
inline constexpr Column kMode{10, 2};
inline constexpr Column kHour{13, 2};
inline constexpr Column kMinute{16, 2};  // after a ':'
inline constexpr Column kCall{19, 12};
inline constexpr Column kSent{32, 4};
inline constexpr Column kRcvd{37, 4};
inline constexpr Column kPoints{42, 2};
inline constexpr Column kDxcc{45, 4};
inline constexpr Column kOblast{50, 2};
inline constexpr Column kTime = Span(kHour, kMinute);
// What the editor and the rewrite read back: date to received exchange.
inline constexpr Column kEntry = Span(kDate, kRcvd);
inline constexpr size_t kLength = kOblast.end();  // 52
inline constexpr size_t kCut = 53;
}  // namespace summary_line

}  // namespace kolvarn
