// MOLV.ini: column rules of each line, field-by-field rejection, the written form.
#include "setup/config.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "scenario.h"

namespace kolvarn {
namespace {

using testing::ReadFileOrEmpty;
using testing::TempDir;
using testing::WriteFileBytes;

// One settings line with the fields expected after parsing it; score is what this line adds to the
// count, without the own call.
struct Line2Case {
  const char* line;
  int band, mode, logging, port, category, score;
};

// Columns 1 to 4 are band, mode, logging and port, columns 5 and 6 the category, so 622215 reads
// as 6, 2, 2, 2, 15. The category earns nothing: 7330 4 takes category 4 and still adds 0.
TEST(ConfigurationLine2, ColumnsGiveTheirFieldsOrLeaveThemAlone) {
  // Defaults: 14 MHz, CW, OPERATING, COM1, category 3.
  const Line2Case cases[] = {
      {"622215", 6, 2, 2, 2, 15, 2},   // 28 MHz, SSB, WRITELOG, COM2, category 15
      {"1117 9", 1, 1, 1, 7, 9, 2},    // category 9, port NONE
      {"4111 3", 4, 1, 1, 1, 3, 2},
      {"7330 4", 4, 1, 1, 1, 4, 0},    // band 7, mode 3, logging 3, port 0: all ignored
      {"2218 1", 2, 2, 1, 1, 1, 1},    // port 8 ignored
      {"5121", 5, 1, 2, 1, 3, 2},      // no category columns: unchanged
      {"312119", 3, 1, 2, 1, 3, 2},    // 19 names no category: ignored
      {"3121 0", 3, 1, 2, 1, 3, 2},    // 0 likewise
      {"31211", 3, 1, 2, 1, 1, 2},     // "1" then a blank: read as the single digit
      {"", 4, 1, 1, 1, 3, 0},
  };
  for (const auto& c : cases) {
    // A fresh setup for each case, so a rejected column shows up as the default value.
    StationSetup s;
    int score = 0;
    ParseConfiguration(std::string("DL1ABC\r\n") + c.line + "\r\n", s, score);
    SCOPED_TRACE(c.line);
    EXPECT_EQ(s.Band, c.band);
    EXPECT_EQ(s.Mode, c.mode);
    EXPECT_EQ(s.LoggingMode, c.logging);
    EXPECT_EQ(s.CwPort, c.port);
    EXPECT_EQ(s.EntryCategoryIndex, c.category);
    EXPECT_EQ(score, 1 + c.score) << "the own call counts one";
  }
}

// The three characters sent for 0, 1 and 9, then the speed step and the PTT delay expected from
// columns 4-5 and 6-7.
struct Line4Case {
  const char* line;
  char zero, one, nine;
  int speed, ptt;
};

TEST(ConfigurationLine4, KeyerSettingsAndTheSpeedStepFallback) {
  const Line4Case cases[] = {
      {"OAN 9 5", 'O', 'A', 'N', 9, 5},
      {"T1925 0", 'T', '1', '9', 14, 0},  // step 25 is out of range
      {"01N2299", '0', '1', 'N', 22, 99},
      {"T190109", 'T', '1', '9', 1, 9},
      {"XBM0000", 'T', '1', '9', 14, 0},  // letters not accepted; step 0 -> 14
      {"OA93", 'O', 'A', '9', 14, 25},    // a lone 3 in column 4 is not a step
      {"OA92", 'O', 'A', '9', 2, 25},     // "2" then a blank: the single digit
      {"T19 7 ", 'T', '1', '9', 7, 25},
      {"T19147x", 'T', '1', '9', 14, 7},  // a digit then a letter: the single digit
  };
  for (const auto& c : cases) {
    StationSetup s;
    int score = 0;
    ParseConfiguration(std::string("DL1ABC\r\n4111 3\r\n001\r\n") + c.line + "\r\n", s, score);
    SCOPED_TRACE(c.line);
    EXPECT_EQ(s.SendZeroAs, c.zero);
    EXPECT_EQ(s.SendOneAs, c.one);
    EXPECT_EQ(s.SendNineAs, c.nine);
    EXPECT_EQ(s.SpeedIndex, c.speed);
    EXPECT_EQ(s.PttDelay, c.ptt);
  }
}

TEST(ConfigurationLines, OwnCallSentNumberAndMissingLines) {
  StationSetup s;
  int score = 0;
  ParseConfiguration("UA9XYZ\r\n", s, score);
  EXPECT_EQ(s.OwnCall, "UA9XYZ");
  EXPECT_EQ(score, 1) << "only line 1";
  EXPECT_EQ(s.Band, 4);
  EXPECT_EQ(s.SpeedIndex, 14);
  EXPECT_EQ(s.SendZeroAs, 'T');

  StationSetup shortcall;
  score = 0;
  ParseConfiguration("AB\r\n4111 3\r\n", shortcall, score);
  EXPECT_EQ(shortcall.OwnCall, "");
  EXPECT_EQ(score, 2) << "a two-character call is not usable, the other two items count";

  StationSetup longer;
  score = 0;
  ParseConfiguration("DL1ABCDEFGHIJK\r\n4111 3\r\n12345\r\nT191425\r\nextra line\r\n", longer,
                     score);
  EXPECT_EQ(longer.OwnCall, "DL1ABCDEFGHI");
  EXPECT_EQ(longer.SentNumber, "1234");
  EXPECT_EQ(score, 3);
}

TEST(ConfigurationFile, WrittenFormRoundTrips) {
  StationSetup s;
  s.OwnCall = "RA3ABC/P";
  s.Band = 6;
  s.Mode = kSsb;
  s.LoggingMode = kWritelog;
  s.CwPort = 7;
  s.EntryCategoryIndex = 12;
  s.SentNumber = "042";
  s.SendZeroAs = 'O';
  s.SendOneAs = 'A';
  s.SendNineAs = 'N';
  s.SpeedIndex = 3;
  s.PttDelay = 5;
  EXPECT_EQ(FormatConfiguration(s), "RA3ABC/P\r\n622712\r\n042\r\nOAN 3 5\r\n");

  StationSetup defaults;
  defaults.OwnCall = "DL1ABC";
  EXPECT_EQ(FormatConfiguration(defaults), "DL1ABC\r\n4111 3\r\n\r\nT191425\r\n");

  StationSetup back;
  // A value that is neither the default 14 nor the saved 3, so the parse has to overwrite it for
  // the two texts to match.
  back.SpeedIndex = 20;
  int score = 0;
  ParseConfiguration(FormatConfiguration(s), back, score);
  EXPECT_EQ(score, 3);
  EXPECT_EQ(FormatConfiguration(back), FormatConfiguration(s));
}

TEST(ConfigurationFile, MissingFileChangesNothingAndAProtectedFileIsStillSaved) {
  TempDir dir;
  StationSetup s;
  int score = 0;
  ReadConfiguration(s, score);
  EXPECT_EQ(score, 0);
  EXPECT_EQ(s.OwnCall, "");

  WriteFileBytes("MOLV.ini", "OLD\r\n");
  ::chmod("MOLV.ini", 0444);
  s.OwnCall = "DL1ABC";
  // An ordinary user cannot open a file of mode 0444 for writing, so the save has to get its new
  // content in place some other way.
  SaveConfiguration(s);
  EXPECT_EQ(ReadFileOrEmpty("MOLV.ini"), FormatConfiguration(s));
  EXPECT_FALSE(std::ifstream("MOLV.ini.tmp").good()) << "no temporary file left behind";

  StationSetup read;
  ReadConfiguration(read, score);
  EXPECT_EQ(read.OwnCall, "DL1ABC");
}

}  // namespace
}  // namespace kolvarn
