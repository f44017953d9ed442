// Start-up reference data: memory check, DXCC.lst, Stns.dta, the fixed tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "fake_platform.h"
#include "platform/keys.h"
#include "rules/call_analysis.h"
#include "rules/reference_files.h"
#include "setup/reference_loading.h"
#include "scenario.h"

namespace kolvarn {
namespace {

using testing::CopyDataFile;
using testing::FakePlatform;
using testing::TempDir;
using testing::WriteFileBytes;

// The call fills the first 10 characters of a record, padded with blanks. The length is given
// explicitly because the record holds more data right after it.
std::string Call10(const WorkedRecord& r) { return std::string(r.data(), 10); }

// Equal neighbours fail as well as reversed ones, so a single pass proves both order and
// uniqueness. Only the 10 call characters are compared. Starting at 1 lets an empty table or a
// single record pass.
bool SortedWithoutRepeats(const std::vector<WorkedRecord>& table) {
  for (size_t i = 1; i < table.size(); ++i) {
    if (std::memcmp(table[i - 1].data(), table[i].data(), 10) >= 0) return false;
  }
  return true;
}

// --- memory check ---

struct MemoryCase {
  uint32_t free_bytes;
  uint16_t capacity;
  const char* kb_line;
  const char* qso_line;
};

// Capacity is the memory above 64000 divided by 56, rounded down: 69655 bytes leave 5655, which is
// 100 records with 55 bytes over. The kB figure is the total divided by 1000, also rounded down,
// here 69. The QSO figure drops to whole hundreds, so 4499 is shown as 4400, and 4500 is the
// ceiling.
TEST(CheckFreeMemory, CapacityAndTheFiguresShown) {
  const std::vector<MemoryCase> cases = {
      {64000, 0, "    64 kB free memory", " for more than 0 QSOs!"},
      {64056, 1, "    64 kB free memory", " for more than 0 QSOs!"},
      {64000 + 56 * 100 + 55, 100, "    69 kB free memory", " for more than 100 QSOs!"},
      {64000 + 56 * 4499, 4499, "    315 kB free memory", " for more than 4400 QSOs!"},
      // A modern machine: counted only up to what 4500 QSOs need.
      {4'000'000'000u, 4500, "    316 kB free memory", " for more than 4500 QSOs!"},
  };
  for (const MemoryCase& c : cases) {
    FakePlatform fake;  // no key: the run ends at the key wait, with the window shown
    fake.SetFreeMemory(c.free_bytes);
    ContestState contest;
    EXPECT_THROW(CheckFreeMemory(fake.platform(), contest), ProgramExit);
    EXPECT_EQ(contest.SummaryCapacity, c.capacity) << c.free_bytes;
    // TextAt gives back the full width of 27, so the expected text is filled up with blanks. It
    // must not be longer than 27, since the unsigned subtraction would wrap to a huge count.
    const auto padded = [](const char* text) { return text + std::string(27 - std::strlen(text), ' '); };
    EXPECT_EQ(fake.TextAt(28, 10, 27), padded(c.kb_line));
    EXPECT_EQ(fake.TextAt(28, 11, 27), padded(c.qso_line));
    EXPECT_EQ(fake.TextAt(28, 12, 27), padded("           OK ?"));
    EXPECT_EQ(fake.TextAt(28, 13, 27), padded("   Any key to continue"));
    EXPECT_EQ(fake.TextAt(28, 14, 27), padded("   or  \"Alt+X\" to EXIT"));
  }
}

TEST(CheckFreeMemory, AnyKeyClearsTheWindowAndGoesOn) {
  FakePlatform fake;
  fake.Press(' ');
  ContestState contest;
  CheckFreeMemory(fake.platform(), contest);
  EXPECT_EQ(contest.SummaryCapacity, 4500);
  for (int y = 10; y <= 14; ++y) EXPECT_EQ(fake.TextAt(28, y, 27), std::string(27, ' '));
}

TEST(CheckFreeMemory, AltXAndAltQEndTheProgram) {
  // These are the extended codes of Alt+X and Alt+Q. Each needs its own fake, because the first
  // run ends inside the key wait.
  for (uint8_t code : {uint8_t{45}, uint8_t{16}}) {
    FakePlatform fake;
    fake.PressExt(code);
    ContestState contest;
    try {
      CheckFreeMemory(fake.platform(), contest);
      FAIL() << "no end for code " << int(code);
    } catch (const ProgramExit& e) {
      // The code matters as well as the exception: a script that runs out of keys also ends in
      // ProgramExit, but with a different code.
      EXPECT_EQ(e.code, 0);
    }
  }
  // Another extended key continues.
  FakePlatform fake;
  // The extended form alone must not end the program, only the two codes above.
  fake.PressExt(59);
  ContestState contest;
  CheckFreeMemory(fake.platform(), contest);
  EXPECT_GT(contest.SummaryCapacity, 0);
}

TEST(CheckFreeMemory, TooLittleMemoryEndsAfterMessageBeepAndWait) {
  FakePlatform fake;
  // One byte less than the 64000 that still go on with a capacity of 0, so this is the exact edge
  // of the refusal.
  fake.SetFreeMemory(63999);
  fake.Press(' ');
  ContestState contest;
  bool ended = false;
  try {
    CheckFreeMemory(fake.platform(), contest);
  } catch (const ProgramExit& e) {
    ended = true;
    // This tells the program's own end from the fake's end when its keys are used up. Together
    // with the key still pending below, it shows that the refusal does not wait for an answer.
    EXPECT_NE(e.code, testing::kScriptEndedCode);
  }
  EXPECT_TRUE(ended);
  EXPECT_EQ(fake.PendingKeys(), 1u);  // no key is read
  ASSERT_FALSE(fake.Tones().empty());
  EXPECT_EQ(fake.Tones().front().hz, 880u);
  // The wait is measured on the fake's clock, which has to have moved on by at least 3100 ms by
  // the time the program ends.
  EXPECT_GE(fake.NowMs(), 3100u);
  EXPECT_EQ(fake.Row(10), std::string(80, ' '));  // the screen is cleared
}

// --- DXCC.lst ---

TEST(LoadDxccList, BuiltInEntitiesComeFirst) {
  TempDir dir;
  FakePlatform fake;
  WriteFileBytes("DXCC.lst", "1 DL,\r\n");
  ReferenceTables ref;
  LoadDxccList(fake.platform(), ref);
  ASSERT_EQ(ref.DxccCount(), 7);
  const std::vector<std::string> labels = {"R1AN", "R1FJ", "R1MV", "R9-0", "R2F", "R1-6", "DL"};
  // One continent character per entity, in the same order as the labels. Both lists count from 0
  // while entities count from 1, hence the i - 1 below.
  const std::string continents = "7112111";
  for (int i = 1; i <= 7; ++i) {
    EXPECT_EQ(EntityLabelOf(ref, i), labels[i - 1]);
    EXPECT_EQ(ContinentCodeOf(ref, i), continents[i - 1]);
  }
}

TEST(LoadDxccList, FiveHundredLineFileFillsTheTableTo400) {
  TempDir dir;
  FakePlatform fake;
  std::string file;
  for (int i = 1; i <= 500; ++i) file += "1 Q" + std::to_string(i) + "X\r\n";
  WriteFileBytes("DXCC.lst", file);
  ReferenceTables ref;
  LoadDxccList(fake.platform(), ref);
  EXPECT_EQ(ref.DxccCount(), 400);
  EXPECT_EQ(ref.DxccTable[7], "1 Q1X,");
  EXPECT_EQ(ref.DxccTable[400], "1 Q394X,");
  EXPECT_EQ(LookupEntity(ref, "Q395"), 0);
}

TEST(LoadDxccList, LineFormatLimits) {
  TempDir dir;
  FakePlatform fake;
  // 26 prefixes of three characters fill the 78-character window exactly.
  std::string full = "6 ";
  // Each pass adds three characters, so YA to YZ take 26 * 3 = 78 and fill the window. ZZ9 then
  // starts just beyond it and must not be found.
  for (char c = 'A'; c <= 'Z'; ++c) full += std::string("Y") + c + ",";
  full += "ZZ9";
  const std::string file = std::string("1 DL,DA,DB, GERMANY\r\n") +  // 7
                           "\r\n" +                                  // 8: empty
                           "1 ABCDE,\r\n" +                          // 9
                           "1 ,F,\r\n" +                             // 10: an empty first prefix is skipped
                           "3 EA8,,EA9,\r\n" +                       // 11: list ends at ",,"
                           full + "\r\n" +                           // 12
                           "1 GERMANY\r\n";                          // 13
  WriteFileBytes("DXCC.lst", file);
  ReferenceTables ref;
  LoadDxccList(fake.platform(), ref);
  ASSERT_EQ(ref.DxccCount(), 13);
  // An empty line still takes an entity number and is stored as a lone comma. Were it skipped,
  // each later entity would move down by one.
  EXPECT_EQ(ref.DxccTable[8], ",");
  EXPECT_EQ(EntityLabelOf(ref, 7), "DL");
  struct Case {
    const char* key;
    uint16_t entity;
  };
  // Prefixes longer than the key match on its four characters: ABCD finds ABCDE and GERM finds
  // GERMANY, but ABC1 finds nothing. EA9 stands after the double comma that ends its list, so it
  // gives 0.
  const std::vector<Case> cases = {
      {"DB1A", 7}, {"GERM", 13},  // the name after ", " is never a prefix of entity 7
      {"ABCD", 9}, {"ABC1", 0},   {"F6AB", 10}, {"EA8A", 11}, {"EA9A", 0},
      {"YA1A", 12}, {"YZ1A", 12}, {"ZZ9A", 0},
  };
  // Only the copy loses its index, so both ways of searching run over the same texts. They must
  // agree on misses as well as on hits.
  ReferenceTables unindexed = ref;
  unindexed.DxccIndexedSize = 0;  // the plain scan of the texts
  for (const Case& c : cases) {
    EXPECT_EQ(LookupEntity(ref, c.key), c.entity) << c.key;
    EXPECT_EQ(LookupEntity(unindexed, c.key), c.entity) << c.key;
  }
}

// A closing comma is added only where it fits: 254 characters become 255 with it, while a line of
// 255 stays as it is and longer ones lose the rest.
TEST(LoadDxccList, LongLinesAreCutAt255) {
  const std::string line255(255, 'X');
  EXPECT_EQ(DxccEntryFromLine(line255), line255);
  EXPECT_EQ(DxccEntryFromLine(line255 + "YYY"), line255);
  EXPECT_EQ(DxccEntryFromLine(std::string(254, 'X')), std::string(254, 'X') + ",");
}

TEST(LoadDxccList, MissingFileNoticeThenBuiltInsOnly) {
  TempDir dir;
  FakePlatform fake;
  fake.Pause(1);  // typed once the notice is up
  fake.Press('y');
  ReferenceTables ref;
  LoadDxccList(fake.platform(), ref);
  EXPECT_EQ(ref.DxccCount(), 6);
  EXPECT_FALSE(fake.Tones().empty());
  EXPECT_EQ(fake.FgAt(40, 5), 0);  // the box is blanked black on black
  EXPECT_EQ(fake.TextAt(40, 5, 33), std::string(33, ' '));

  // The first run answered the notice and so blanked it. This one has no key, which ends the run
  // while the box is still on the screen to be read. The exception is expected and its code is of
  // no interest; had the loader returned normally, the box would be blank and the text checks
  // would fail.
  FakePlatform shown;
  ReferenceTables ref2;
  try {
    LoadDxccList(shown.platform(), ref2);  // no key: the run ends at the key wait
  } catch (const ProgramExit&) {
  }
  EXPECT_EQ(shown.TextAt(40, 5, 33), "  FILE \"DXCC.lst\" IS NOT FOUND   ");
  EXPECT_EQ(shown.TextAt(40, 10, 33), "           \"Alt+X\" to EXIT...    ");
}

TEST(LoadDxccList, AltXAtTheNoticeEndsTheProgram) {
  TempDir dir;
  FakePlatform fake;
  fake.Pause(1);
  // The notice takes Alt+X as the end of the program with code 0, where another key goes on with
  // the built-ins. Returning normally reaches FAIL.
  fake.PressExt(key::kAltX);
  ReferenceTables ref;
  try {
    LoadDxccList(fake.platform(), ref);
    FAIL();
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.code, 0);
  }
}

// --- fixed tables ---

TEST(FixedTables, OblastListIsSortedAndHoldsEveryMapCode) {
  ReferenceTables ref;
  BuildOblastList(ref);
  BuildPrefixOblastMap(ref);
  // The list counts from 1, so entry 0 stays outside the comparison. The strict order also
  // excludes repeats, and the binary search below depends on it.
  for (int k = 2; k <= kOblastCount; ++k) EXPECT_LT(ref.OblastList[k - 1], ref.OblastList[k]);
  EXPECT_EQ(ref.OblastList[1], "AB");
  EXPECT_EQ(ref.OblastList[92], "YA");
  for (const std::string& row : ref.PrefixOblastMap) {
    // A row holds 26 letters at two characters each. This is an ASSERT because the substr calls
    // below rely on the length.
    ASSERT_EQ(row.size(), 52u);
    for (size_t at = 0; at < 52; at += 2) {
      const std::string code = row.substr(at, 2);
      if (code == "  ") continue;
      EXPECT_TRUE(std::binary_search(ref.OblastList.begin() + 1, ref.OblastList.end(), code)) << code;
    }
  }
  // Spot checks across the rows.
  struct Cell {
    int digit;
    char letter;
    const char* code;
  };
  for (const Cell& c : std::vector<Cell>{{0, 'A', "KK"}, {0, 'Z', "KT"}, {1, 'E', "  "}, {1, 'N', "KL"},
                                          {3, 'D', "MO"}, {4, 'X', "  "}, {6, 'P', "CN"}, {8, 'T', "UO"},
                                          {8, 'V', "AB"}, {9, 'Z', "GA"}, {5, 'A', "  "}}) {
    // The letter gives the offset: E is 4, so its cell is characters 8 and 9. In row 1 that cell
    // is blank, and UA1EAA accordingly gets no oblast.
    EXPECT_EQ(ref.PrefixOblastMap[c.digit].substr((c.letter - 'A') * 2, 2), c.code);
  }
}

// --- Stns.dta ---

std::vector<std::string> LoadedCalls(const std::string& file, uint32_t free_bytes = 600000) {
  TempDir dir;
  FakePlatform fake;
  fake.SetFreeMemory(free_bytes);
  WriteFileBytes("Stns.dta", file);
  ContestState contest;
  LoadKnownStations(fake.platform(), contest);
  // The check sits in the helper, so each test that loads through it also proves order and
  // uniqueness, whatever the input.
  EXPECT_TRUE(SortedWithoutRepeats(contest.WorkedTable));
  std::vector<std::string> calls;
  for (const WorkedRecord& r : contest.WorkedTable) {
    // After the 10 call characters comes the mark at position 10, then 11 blanks. A station known
    // only from the file must carry no other data.
    EXPECT_EQ(r[10], kKnownStationMark);
    EXPECT_EQ(std::string(r.data() + 11, 11), std::string(11, ' '));
    calls.push_back(Call10(r));
  }
  return calls;
}

// A line end separates calls just as a blank does. Shorter calls are padded to 10 characters and
// longer ones cut: the 13 of UA1ABCDEFGHIJ become UA1ABCDEFG.
TEST(LoadKnownStations, CallsSeparatedByBlanksInFileOrder) {
  EXPECT_EQ(LoadedCalls("DL1ABC RA3AA UA9XYZ\r\nZS6ABC\r\n"),
            (std::vector<std::string>{"DL1ABC    ", "RA3AA     ", "UA9XYZ    ", "ZS6ABC    "}));
  EXPECT_EQ(LoadedCalls("UA1ABCDEFGHIJ\r\n"), (std::vector<std::string>{"UA1ABCDEFG"}));
}

// The table must be sorted whatever the order of the file, so AA1AA goes in front of calls read
// before it. Uniqueness is judged after the cut to 10 characters, which is why the two long calls
// leave one record. The last call counts even without a line end.
TEST(LoadKnownStations, BadInputKeepsTheTableSortedAndWithoutRepeats) {
  // Empty tokens and lines, a repeat, an out-of-order call, two calls alike in 10 characters.
  EXPECT_EQ(LoadedCalls("  DL1ABC   RA3AA\r\n\r\nDL1ABC AA1AA RA3AA UA1ABCDEFGH UA1ABCDEFGX\r\n"),
            (std::vector<std::string>{"AA1AA     ", "DL1ABC    ", "RA3AA     ", "UA1ABCDEFG"}));
  // Reverse order still loads everything.
  EXPECT_EQ(LoadedCalls("K3ZZ K2ZZ K1ZZ"),
            (std::vector<std::string>{"K1ZZ      ", "K2ZZ      ", "K3ZZ      "}));
}

TEST(LoadKnownStations, FullLengthLinesEnd) {
  // 255 characters with no blank after the last call: the last call counts.
  std::string line;
  // Each call with its blank takes 8 characters. The loop stops at 248 with 31 calls, and the W
  // call fills the remaining 7.
  int n = 0;
  while (line.size() + 8 + 5 <= 255) line += "K" + std::to_string(100000 + n++) + " ";
  line += std::string(255 - line.size(), 'W');
  ASSERT_EQ(line.size(), 255u);
  std::vector<std::string> calls = LoadedCalls(line + "\r\nZZ1A\r\n");
  // The 31 K calls, the W call and ZZ1A from the next line. K sorts before W and W before Z, so
  // the W call stands at index n.
  ASSERT_EQ(calls.size(), static_cast<size_t>(n) + 2);
  EXPECT_EQ(calls[n].substr(0, 4), "WWWW");
  // A longer line is cut at 255; the call cut in two is dropped, not stored in pieces.
  calls = LoadedCalls(line + "W2ABC ZZ2Z\r\nZZ1A\r\n");
  // The last call now runs on past position 255, so it and ZZ2Z are lost and one record fewer
  // remains. ZZ1A shows that reading resumes properly at the next line.
  ASSERT_EQ(calls.size(), static_cast<size_t>(n) + 1);
  EXPECT_EQ(calls.back(), "ZZ1A      ");
}

TEST(LoadKnownStations, AtMost5000AndOnlyWhileMemoryLasts) {
  std::string file;
  // Twenty calls to a line keep each line far below the 255 limit, so only the count of calls is
  // tested. They run from A10000 to A15002, and the first 5000 end with A14999.
  for (int i = 0; i < 5003; ++i) file.append("A").append(std::to_string(10000 + i)).append(i % 20 == 19 ? "\r\n" : " ");
  const std::vector<std::string> calls = LoadedCalls(file);
  ASSERT_EQ(calls.size(), 5000u);
  EXPECT_EQ(calls.back(), "A14999    ");
  // The memory limit lies between 24 and 25 bytes: at 24 not even the first call is stored, at 25
  // both are.
  EXPECT_TRUE(LoadedCalls("DL1ABC RA3AA", 24).empty());
  EXPECT_EQ(LoadedCalls("DL1ABC RA3AA", 25).size(), 2u);
}

TEST(LoadKnownStations, MessageWhileReadingAndSilenceWithoutFile) {
  TempDir dir;
  FakePlatform fake;
  ContestState contest;
  // A missing file is not an error: the table stays empty, nothing is written on row 9 and no key
  // is needed. The same state is then loaded again once the file exists.
  LoadKnownStations(fake.platform(), contest);
  EXPECT_TRUE(contest.WorkedTable.empty());
  EXPECT_EQ(fake.Row(9), std::string(80, ' '));
  WriteFileBytes("Stns.dta", "DL1ABC\r\n");
  LoadKnownStations(fake.platform(), contest);
  EXPECT_EQ(contest.WorkedTable.size(), 1u);
  EXPECT_EQ(fake.TextAt(17, 9, 44), std::string(44, ' '));  // cleared when done
}

// --- the shipped data ---

TEST(ShippedData, DxccListFitsTheLoaderAndFindsRealCalls) {
  TempDir dir;
  CopyDataFile("DXCC.lst");
  FakePlatform fake;
  ReferenceTables ref;
  LoadDxccList(fake.platform(), ref);
  BuildPrefixOblastMap(ref);
  // Later checks need a well-filled table, so the test stops here if the list is too short. The
  // upper bound is the table's limit of 400.
  ASSERT_GT(ref.DxccCount(), 300);
  ASSERT_LE(ref.DxccCount(), 400);
  struct Case {
    const char* call;
    const char* label;
    char continent;
  };
  // Several calls fit a short and a long prefix, such as KH6XX with K and KH6, or PY0SAA with PY
  // and PY0S, and the longer one must win. The label is the entity's own and not the prefix that
  // matched: W6ABC gives K and UT1AA gives UR.
  const std::vector<Case> cases = {
      {"DL1ABC", "DL", '1'},   {"HB0AA", "HB0", '1'}, {"HB9AA", "HB", '1'},  {"KH6XX", "KH6", '6'},
      {"KL7AA", "KL", '4'},    {"K1ABC", "K", '4'},   {"W6ABC", "K", '4'},   {"JA1ABC", "JA", '2'},
      {"EA8AA", "EA8", '3'},   {"EA1AA", "EA", '1'},  {"UT1AA", "UR", '1'},  {"U5AA", "UR", '1'},
      {"VK9XX", "VK9X", '6'},  {"VK2AB", "VK", '6'},  {"VP8ABC", "VP8", '5'}, {"ZS6AB", "ZS", '3'},
      {"4X1AB", "4X", '2'},    {"BV2AB", "BV", '2'},  {"BY1AB", "BY", '2'},  {"VE3AB", "VE", '4'},
      {"F5ABC", "F", '1'},     {"PY1AB", "PY", '5'}, {"PY0SAA", "PY0S", '5'},
      {"DL1ABC/EA8", "EA8", '3'},
  };
  ReferenceTables unindexed = ref;
  unindexed.DxccIndexedSize = 0;
  for (const Case& c : cases) {
    ContestState contest;
    AnalyseCall(contest, ref, c.call);
    EXPECT_EQ(LookupEntity(unindexed, ExtractDxccKey(c.call)), contest.Analysis.EntityIndex) << c.call;
    EXPECT_EQ(EntityLabelOf(ref, contest.Analysis.EntityIndex), c.label) << c.call;
    EXPECT_EQ(ContinentCodeOf(ref, contest.Analysis.EntityIndex), c.continent) << c.call;
  }
}

TEST(ShippedData, IndexedLookupAgreesWithTheScanOnEveryKnownCall) {
  TempDir dir;
  CopyDataFile("DXCC.lst");
  CopyDataFile("Stns.dta");
  FakePlatform fake;
  ReferenceTables ref;
  LoadDxccList(fake.platform(), ref);
  ReferenceTables unindexed = ref;
  unindexed.DxccIndexedSize = 0;
  ContestState contest;
  LoadKnownStations(fake.platform(), contest);
  int known = 0;
  for (const WorkedRecord& r : contest.WorkedTable) {
    std::string call = Call10(r);
    // The padding has to go before the key is taken, or a short call would carry blanks into it.
    // For a call of blanks alone, npos + 1 wraps to 0 and the whole text is erased.
    call.erase(call.find_last_not_of(' ') + 1);
    const std::string key = ExtractDxccKey(call);
    const uint16_t entity = LookupEntity(ref, key);
    ASSERT_EQ(entity, LookupEntity(unindexed, key)) << call;
    // The comparison adds 1 for each call that found an entity. Two lookups that both return 0
    // would agree on everything, so the count at the end makes sure that enough real matches were
    // compared.
    known += entity != 0;
  }
  EXPECT_GT(known, 1000);
}

TEST(ShippedData, KnownStationsLoadWholeInOrderWithHomeCalls) {
  TempDir dir;
  CopyDataFile("Stns.dta");
  FakePlatform fake;
  ContestState contest;
  LoadKnownStations(fake.platform(), contest);
  EXPECT_EQ(contest.WorkedTable.size(), static_cast<size_t>(kKnownStationsMax));
  EXPECT_TRUE(SortedWithoutRepeats(contest.WorkedTable));
  // Only the first four characters of each call are tested, without ExtractDxccKey, so a
  // designator after a slash has no influence on this count.
  const auto home = std::count_if(contest.WorkedTable.begin(), contest.WorkedTable.end(),
                                  [](const WorkedRecord& r) { return IsHomeKey(Call10(r).substr(0, 4)); });
  EXPECT_GT(home, 2500);
}

}  // namespace
}  // namespace kolvarn
