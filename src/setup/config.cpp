/*
 * Converts the station settings to and from a four-line text in which each field has a fixed
 * column. Reading pads short lines, takes the fields that hold accepted values and counts three of
 * them in the score; writing puts every field back in the same columns. A change to one side's
 * layout therefore needs the same change on the other.
 */
#include "setup/config.h"

#include <cstdio>
#include <optional>

#include "platform/files.h"
#include "platform/text.h"

namespace kolvarn {

namespace {

// A number in two columns: both digits, or one digit followed by something
// else (a hand-edited file), which is read as that single digit.
int TwoColumnNumber(char first, char second) {
  // The first character must already be known to be a digit; callers test it. "12" gives 12, and
  // "7 " gives 7.
  if (IsDigit(second)) return (first - '0') * 10 + (second - '0');
  return first - '0';
}

void ApplyLine2(std::string line, StationSetup& setup, int& score) {
  // Six blanks make indexes 0 to 5 readable even for an empty line.
  line += "      ";
  if (line[0] >= '1' && line[0] <= '6') setup.Band = static_cast<uint8_t>(line[0] - '0');
  if (line[1] >= '1' && line[1] <= '2') setup.Mode = static_cast<uint8_t>(line[1] - '0');
  if (line[2] >= '1' && line[2] <= '2') {
    setup.LoggingMode = static_cast<uint8_t>(line[2] - '0');
    ++score;
  }
  if (line[3] >= '1' && line[3] <= '7') {
    setup.CwPort = static_cast<uint8_t>(line[3] - '0');
    ++score;
  }
  std::optional<int> category;
  // Categories below 10 are written with a leading blank, so " 7" takes the second branch. "12"
  // takes the first and gives 12.
  if (line[4] == '1') {
    category = TwoColumnNumber(line[4], line[5]);
  } else if (IsDigit(line[5])) {
    category = line[5] - '0';
  }
  // 0 and 16..19 name no category: such a value is ignored like any other
  // out-of-range field.
  if (category && *category >= 1 && *category <= 15)
    setup.EntryCategoryIndex = static_cast<uint8_t>(*category);
}

void ApplyLine4(std::string line, StationSetup& setup) {
  line += "       ";
  if (line[0] == '0' || line[0] == 'O' || line[0] == 'T') setup.SendZeroAs = line[0];
  if (line[1] == '1' || line[1] == 'A') setup.SendOneAs = line[1];
  if (line[2] == '9' || line[2] == 'N') setup.SendNineAs = line[2];
  if (line[3] >= '0' && line[3] <= '2') {
    setup.SpeedIndex = static_cast<uint8_t>(TwoColumnNumber(line[3], line[4]));
  } else if (line[4] >= '1' && line[4] <= '9') {
    setup.SpeedIndex = static_cast<uint8_t>(line[4] - '0');
  }
  // Runs whatever the line held, so an out-of-range index becomes 14: "29" is read as 29 and
  // replaced.
  if (setup.SpeedIndex < 1 || setup.SpeedIndex > 22) setup.SpeedIndex = 14;
  if (IsDigit(line[5])) {
    setup.PttDelay = static_cast<uint8_t>(TwoColumnNumber(line[5], line[6]));
  } else if (IsDigit(line[6])) {
    setup.PttDelay = static_cast<uint8_t>(line[6] - '0');
  }
}

std::string TwoColumns(int value) {
  char buffer[16];
  (void)std::snprintf(buffer, sizeof buffer, "%2d", value);
  return buffer;
}

}  // namespace

void ParseConfiguration(std::string_view content, StationSetup& setup, int& score) {
  const std::vector<std::string> lines = SplitLines(content);
  // A first line of one or two characters is ignored and earns no score; a longer one is cut to
  // 12.
  if (lines.size() >= 1 && lines[0].size() > 2) {
    setup.OwnCall = lines[0].substr(0, 12);
    ++score;
  }
  if (lines.size() >= 2) ApplyLine2(lines[1], setup, score);
  // Taken without a check, so an empty third line clears the number.
  if (lines.size() >= 3) setup.SentNumber = lines[2].substr(0, 4);
  if (lines.size() >= 4) ApplyLine4(lines[3], setup);
}

std::string FormatConfiguration(const StationSetup& s) {
  std::string out;
  out += s.OwnCall + "\r\n";
  // The settings are small integers, and to_string writes them as digits. Band 3, mode 1, logging
  // mode 2, port 1 and category 7 give "3121 7", the columns ApplyLine2 reads.
  out += std::to_string(s.Band) + std::to_string(s.Mode) + std::to_string(s.LoggingMode) +
         std::to_string(s.CwPort) + TwoColumns(s.EntryCategoryIndex) + "\r\n";
  out += s.SentNumber + "\r\n";
  out += std::string{s.SendZeroAs, s.SendOneAs, s.SendNineAs} + TwoColumns(s.SpeedIndex) +
         TwoColumns(s.PttDelay) + "\r\n";
  return out;
}

void ReadConfiguration(StationSetup& setup, int& score) {
  ClearAttributes(kConfigFileName);
  const std::optional<std::string> content = ReadWholeFile(kConfigFileName);
  if (content) ParseConfiguration(*content, setup, score);
}

void SaveConfiguration(const StationSetup& setup) {
  ClearAttributes(kConfigFileName);
  ReplaceFileDurably(kConfigFileName, FormatConfiguration(setup));
}

}  // namespace kolvarn
