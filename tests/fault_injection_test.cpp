// Faults of the file system under a running program: a full disk, a log or
// MOLV.ini that refuses writes, the contest folder taken away, an old log that
// cannot be carried over; and odd or huge input files. Each must end in a
// message naming the file and the reason, or in a sound continuation, and the
// log on disk must keep every QSO written before, with no torn line.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "contest_fixture.h"
#include "fault_injection.h"
#include "core/logging.h"
#include "logfile/log_format.h"
#include "core/quit.h"
#include "platform/files.h"
#include "platform/keys.h"
#include "scenario.h"
#include "setup/setup_sequence.h"

namespace kolvarn::testing {
namespace {

namespace fs = std::filesystem;

std::string CallOf(int n) {
  const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  std::string call = "DL" + std::to_string(n % 10);
  call += letters[n / 26 / 26 % 26];
  call += letters[n / 26 % 26];
  call += letters[n % 26];
  return call;
}

// The calls of the QSO lines of a log, in file order; a line that is not a whole
// 74-character QSO line is returned as "torn".
std::vector<std::string> QsoCalls(const std::string& log_text) {
  std::vector<std::string> calls;
  const std::vector<std::string> lines = CrLfLines(log_text);
  auto line = std::find(lines.begin(), lines.end(), "<START-OF-LOG>");
  if (line == lines.end()) return {"no log head"};
  for (++line; line != lines.end() && *line != "<END-OF-LOG>"; ++line) {
    if (line->size() != 74) {
      calls.push_back("torn");
      continue;
    }
    std::string call = line->substr(29, 12);
    call.erase(call.find_last_not_of(' ') + 1);
    calls.push_back(call);
  }
  if (!log_text.empty() && log_text.size() >= 2 && log_text.substr(log_text.size() - 2) != "\r\n")
    calls.push_back("torn");
  return calls;
}

std::vector<std::string> CallsUpTo(int n) {
  std::vector<std::string> calls;
  for (int i = 1; i <= n; ++i) calls.push_back(CallOf(i));
  return calls;
}

std::vector<std::string> TemporaryFiles() {
  std::vector<std::string> found;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(".", ec))
    if (entry.path().extension() == ".tmp") found.push_back(entry.path().filename().string());
  return found;
}

enum class Fault {
  kDiskFull,
  kDiskReadOnly,
  kLogImmutable,
  kFolderRemoved,
  kMolvIniImmutable,
  kMolvIniFolder
};
enum class Operation { kLogQsos, kDeleteLast, kEditQso, kQuit };

struct FaultCase {
  Fault fault;
  Operation operation;
};

std::string NameOf(const FaultCase& c) {
  static const char* const faults[] = {"DiskFull",      "DiskReadOnly",     "LogImmutable",
                                       "FolderRemoved",
                                       "MolvIniImmutable", "MolvIniAFolder"};
  static const char* const operations[] = {"LoggingQsos", "DeletingTheLast", "EditingAQso",
                                           "Quitting"};
  return std::string(faults[static_cast<int>(c.fault)]) + "While" +
         operations[static_cast<int>(c.operation)];
}
std::string Name(const ::testing::TestParamInfo<FaultCase>& info) { return NameOf(info.param); }
// gtest shows a case by its name instead of its bytes.
void PrintTo(const FaultCase& c, std::ostream* os) { *os << NameOf(c); }

class FaultDuringOperation : public Scenario, public ::testing::WithParamInterface<FaultCase> {
 protected:
  void LogQso(int n) {
    Type(CallOf(n));
    Press(' ');
    Type("005");
    PressExt(key::kF12);
  }
  std::string LogText() { return ReadFileOrEmpty("DL1ABC.log"); }
};

TEST_P(FaultDuringOperation, EndsWithTheFileAndTheReasonAndKeepsTheLog) {
  const FaultCase c = GetParam();
  const std::string top = fs::current_path().string();
  std::unique_ptr<SmallDisk> disk;
  std::unique_ptr<Immutable> immutable;
  fs::create_directory("contest");
  if (c.fault == Fault::kDiskFull || c.fault == Fault::kDiskReadOnly) {
    disk = std::make_unique<SmallDisk>(top + "/contest", 64 * 1024);
    if (!disk->error().empty()) GTEST_SKIP() << "no small disk here: " << disk->error();
  }
  ASSERT_EQ(::chdir("contest"), 0);
  const std::string folder = fs::current_path().string();
  WriteFileBytes("DXCC.lst", kSmallDxccList);
  const std::string molv_ini = "DL1ABC\r\n4117 3\r\n001\r\nT191425\r\n";
  if (c.fault == Fault::kMolvIniFolder) {
    fs::create_directory("MOLV.ini");
  } else {
    WriteFileBytes("MOLV.ini", molv_ini);
  }

  for (int n = 1; n <= 3; ++n) LogQso(n);
  std::string before;
  std::string fault_error;
  fake.Do([&] {
    before = LogText();
    switch (c.fault) {
      case Fault::kDiskFull: disk->Fill(); break;
      case Fault::kDiskReadOnly:
        if (!disk->SetReadOnly(true)) fault_error = "the small disk cannot be made read-only";
        break;
      case Fault::kLogImmutable:
        immutable = std::make_unique<Immutable>("DL1ABC.log");
        fault_error = immutable->error();
        break;
      case Fault::kFolderRemoved: fs::remove_all(folder); break;
      case Fault::kMolvIniImmutable:
        immutable = std::make_unique<Immutable>("MOLV.ini");
        fault_error = immutable->error();
        break;
      case Fault::kMolvIniFolder: break;
    }
  });
  switch (c.operation) {
    case Operation::kLogQsos:
      // A full disk still takes lines into the log's last page: log until it refuses.
      for (int n = 4; n <= 80; ++n) LogQso(n);
      break;
    case Operation::kDeleteLast: PressExt(key::kAltY); break;
    case Operation::kEditQso:
      PressExt(key::kAltE);
      for (int i = 0; i < 4; ++i) Press(key::kBackspace);
      Type("009");
      Press(key::kEnter);
      break;
    case Operation::kQuit:
      PressExt(key::kAltX);
      Type("y");
      break;
  }
  const ProgramExit exit = RunOperating();
  if (!fault_error.empty()) {
    ASSERT_EQ(::chdir(top.c_str()), 0);
    GTEST_SKIP() << "this fault cannot be made here: " << fault_error;
  }
  const std::vector<std::string> files_left = TemporaryFiles();
  const std::string after = LogText();
  const size_t shown = program.contest.QsoSummaryList.size();
  immutable.reset();
  ASSERT_EQ(::chdir(top.c_str()), 0);

  EXPECT_EQ(exit.code, 2) << exit.message;
  const bool config_file = c.operation == Operation::kQuit && c.fault != Fault::kLogImmutable;
  EXPECT_NE(exit.message.find(config_file ? "MOLV.ini" : "DL1ABC.log"), std::string::npos)
      << exit.message;
  const char* reason = c.fault == Fault::kDiskFull        ? "No space left on device"
                       : c.fault == Fault::kDiskReadOnly  ? "Read-only file system"
                       : c.fault == Fault::kFolderRemoved ? "No such file or directory"
                       : c.fault == Fault::kMolvIniFolder ? "Is a directory"
                                                          : "Operation not permitted";
  EXPECT_NE(exit.message.find(reason), std::string::npos) << exit.message;
  EXPECT_EQ(exit.message.find(".tmp"), std::string::npos)
      << "the message names the file the operator knows: " << exit.message;
  if (c.fault == Fault::kFolderRemoved) return;

  EXPECT_TRUE(files_left.empty()) << "a failed write leaves no half-written file: "
                                  << files_left.front();
  if (c.operation == Operation::kLogQsos) {
    // Every QSO on screen before the failure is on disk, whole; the failed one is not.
    ASSERT_GE(shown, 4u);
    EXPECT_EQ(QsoCalls(after), CallsUpTo(static_cast<int>(shown) - 1));
    EXPECT_EQ(after.rfind(before, 0), 0u);
  } else {
    EXPECT_EQ(after, before) << "the log is as it was before the failed step";
  }
  if (c.fault == Fault::kMolvIniImmutable || c.fault == Fault::kMolvIniFolder) {
    if (c.fault == Fault::kMolvIniFolder) {
      EXPECT_TRUE(fs::is_directory("contest/MOLV.ini"));
    } else {
      EXPECT_EQ(ReadFileOrEmpty("contest/MOLV.ini"), molv_ini);
    }
  }

  // With the fault gone, the next start-up carries every QSO on disk over.
  if (disk) {
    disk->SetReadOnly(false);
    disk->RemoveFiller();
  }
  ASSERT_EQ(::chdir("contest"), 0);
  FakePlatform again_fake;
  Program again(again_fake.platform());
  PrepareContest(again, "DL1ABC");
  again.progress.LogExists = true;
  StartNewLog(again);
  const std::string restarted = LogText();
  ASSERT_EQ(::chdir(top.c_str()), 0);
  EXPECT_EQ(QsoCalls(restarted), QsoCalls(after));
}

// The old log is carried over at start-up by copying it to the backup and then
// replacing it with the rebuilt log. When either step is refused the program
// ends before the old log is touched.
TEST(OldLog, ThatCannotBeCarriedOverIsLeftAsItWas) {
  enum Block { kBackupImmutable, kBackupAFolder, kLogImmutable, kFolderImmutable, kDiskFull };
  const struct {
    Block block;
    const char* name;
    const char* reason;
  } cases[] = {
      {kBackupImmutable, "backup immutable", "Operation not permitted"},
      {kBackupAFolder, "backup a folder", "Is a directory"},
      {kLogImmutable, "log immutable", "Operation not permitted"},
      {kFolderImmutable, "folder immutable", "Operation not permitted"},
      {kDiskFull, "disk full", "No space left on device"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    fs::create_directory("contest");
    std::unique_ptr<SmallDisk> disk;
    if (c.block == kDiskFull) {
      disk = std::make_unique<SmallDisk>(dir.path() + "/contest", 64 * 1024);
      if (!disk->error().empty()) {
        std::printf("skipped: no small disk here: %s\n", disk->error().c_str());
        continue;
      }
    }
    ASSERT_EQ(::chdir("contest"), 0);
    FakePlatform fake;
    Program program(fake.platform());
    PrepareContest(program, "DL1ABC");
    std::string old = FormatLogHeader(program.setup);
    for (int n = 1; n <= 20; ++n) old += LogLine{.call = CallOf(n)}.Text() + "\r\n";
    WriteFileBytes("DL1ABC.log", old);
    const std::string older_backup = "older backup\r\n";
    if (c.block == kBackupAFolder) {
      fs::create_directory("DL1ABC.bak");
    } else {
      WriteFileBytes("DL1ABC.bak", older_backup);
    }
    std::unique_ptr<Immutable> immutable;
    if (c.block == kBackupImmutable) immutable = std::make_unique<Immutable>("DL1ABC.bak");
    if (c.block == kLogImmutable) immutable = std::make_unique<Immutable>("DL1ABC.log");
    if (c.block == kFolderImmutable) immutable = std::make_unique<Immutable>(".");
    if (disk) disk->Fill();
    if (immutable && !immutable->error().empty()) {
      std::printf("skipped: %s\n", immutable->error().c_str());
      ASSERT_EQ(::chdir(dir.path().c_str()), 0);
      continue;
    }

    program.progress.LogExists = true;
    ProgramExit exit{0, "did not end"};
    try {
      StartNewLog(program);
    } catch (const ProgramExit& e) {
      exit = e;
    }
    const std::vector<std::string> files_left = TemporaryFiles();
    immutable.reset();
    EXPECT_EQ(exit.code, 2) << exit.message;
    EXPECT_NE(exit.message.find(c.reason), std::string::npos) << exit.message;
    EXPECT_NE(exit.message.find("DL1ABC.log was left as it was"), std::string::npos)
        << exit.message;
    EXPECT_EQ(ReadFileOrEmpty("DL1ABC.log"), old);
    if (c.block != kBackupAFolder) {
      const std::string backup = ReadFileOrEmpty("DL1ABC.bak");
      EXPECT_TRUE(backup == older_backup || backup == old) << "a backup, if written, is whole";
    }
    EXPECT_TRUE(files_left.empty()) << files_left.front();
    ASSERT_EQ(::chdir(dir.path().c_str()), 0);
  }
}

// The log file deleted while the program runs (by hand, by a clean-up or a sync
// tool): the QSOs on screen are still in memory, so the next write puts the
// whole log back, with its head, instead of starting a headless file that
// holds only what comes after.
TEST(LogRemoved, IsWrittenWholeAgainByTheNextQsoOrTheQuit) {
  for (const bool quit : {false, true}) {
    SCOPED_TRACE(quit ? "quit" : "next QSO");
    TempDir dir;
    FakePlatform fake;
    Program program(fake.platform());
    PrepareContest(program, "DL1ABC");
    program.clock.HourText = "12";
    program.clock.MinuteText = "00";
    StartNewLog(program);
    const std::string head = ReadFileOrEmpty("DL1ABC.log");
    for (int n = 1; n <= 3; ++n) {
      program.entry.Call = CallOf(n);
      program.entry.Rcvd = "005";
      LogQso(program);
    }
    EXPECT_EQ(std::remove("DL1ABC.log"), 0);
    if (quit) {
      WriteScoreTable(program);
    } else {
      program.entry.Call = CallOf(4);
      program.entry.Rcvd = "005";
      LogQso(program);
    }
    const std::string log = ReadFileOrEmpty("DL1ABC.log");
    EXPECT_EQ(log.rfind(head, 0), 0u) << "the head comes first:\n" << log;
    EXPECT_EQ(QsoCalls(log), CallsUpTo(quit ? 3 : 4));
    EXPECT_EQ(quit, log.find("<END-OF-FILE>") != std::string::npos);
  }
}

// A MOLV.ini or log head damaged by NUL bytes (what a power cut can leave in a
// file) puts a NUL into the own call. The log and its backup must still be two
// files, so that start-up replaces the log whole and keeps the old one.
TEST(OldLog, OfAnOwnCallWithANulStillGetsABackup) {
  TempDir dir;
  FakePlatform fake;
  Program program(fake.platform());
  PrepareContest(program, "DL1ABC");
  program.setup.OwnCall = std::string("DL1\0ABC", 7);
  const std::string old =
      FormatLogHeader(program.setup) + LogLine{.call = "OK1AA"}.Text() + "\r\n";
  WriteFileBytes(LogFilePath(program.setup), old);
  program.progress.LogExists = true;
  StartNewLog(program);
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(".")) {
    const std::string name = entry.path().filename().string();
    if (name != "DXCC.lst") files.push_back(name);
  }
  std::sort(files.begin(), files.end());
  ASSERT_EQ(files.size(), 2u) << "the log and its backup";
  EXPECT_EQ(ReadFileOrEmpty(files[0]), old) << files[0];
  EXPECT_EQ(QsoCalls(ReadFileOrEmpty(files[1])), std::vector<std::string>{"OK1AA"}) << files[1];
}

// A log handled by other programs on the way: lines far over 255 characters,
// NUL bytes, CR-only, LF-only and missing line ends. Start-up carries every QSO
// line over and keeps the old file byte for byte as the backup.
TEST(OldLog, WithOddBytesAndLineEndsKeepsEveryQso) {
  TempDir dir;
  FakePlatform fake;
  Program program(fake.platform());
  PrepareContest(program, "DL1ABC");
  const auto qso = [](int n) { return LogLine{.call = CallOf(n)}.Text(); };
  std::string old = FormatLogHeader(program.setup);
  old += qso(1) + "\r\n";
  old += qso(2) + std::string(300, 'X') + "\r\n";          // a QSO line of 374 characters
  old += std::string(100'000, 'Y') + "\r\n";               // no QSO line at all
  old += qso(3) + "\r";                                    // CR only
  old += qso(4) + "\n";                                    // LF only
  old += std::string("\0\0\0", 3) + "\r\n";                // NULs alone on a line
  std::string with_nul = qso(5);
  with_nul.replace(60, 4, std::string("\0\0\0\0", 4));     // NULs in the DXCC column
  old += with_nul + "\r\n";
  old += qso(6) + "\r\n" + std::string(5000, '\0');        // NULs where a power cut left a hole
  old += "\r\n" + qso(7);                                   // no line end at the very end
  WriteFileBytes("DL1ABC.log", old);

  program.progress.LogExists = true;
  StartNewLog(program);
  EXPECT_EQ(ReadFileOrEmpty("DL1ABC.bak"), old);
  const std::vector<std::string> calls = QsoCalls(ReadFileOrEmpty("DL1ABC.log"));
  EXPECT_EQ(calls, CallsUpTo(7)) << "every QSO line, whole, in order";
  EXPECT_EQ(program.contest.QsoSummaryList.size(), 7u);
}

// Reference files far bigger than the tables: DXCC.lst of 10 000 long lines and
// Stns.dta of 100 000 calls, out of order and with repeats. Start-up takes what
// fits, keeps the known-station table sorted and without repeats, and scores.
class HugeReferenceFiles : public Scenario {};

TEST_F(HugeReferenceFiles, LoadWhatFitsAndTheContestGoesOn) {
  std::string dxcc;
  for (int i = 1; i <= 10'000; ++i) {
    std::string line = "1 Q" + std::to_string(i) + "Z";
    while (line.size() < 250) line += ",X" + std::to_string(i) + "Y";
    dxcc += line + "\r\n";
  }
  WriteFileBytes("DXCC.lst", dxcc);
  std::mt19937 random(7);
  std::string stns;
  for (int i = 0; i < 100'000; ++i) {
    stns += "K" + std::to_string(random() % 60'000) + "A";
    stns += i % 20 == 19 ? "\r\n" : " ";
  }
  WriteFileBytes("Stns.dta", stns);
  // Q394Z stands on the last line read; Q395Z is not read.
  Type("Q394Z1A");
  Press(' ');
  Type("005");
  PressExt(key::kF12);
  Type("Q395Z1A");
  Press(' ');
  Type("006");
  PressExt(key::kF12);
  EXPECT_EQ(RunOperating().code, kScriptEndedCode);

  EXPECT_EQ(program.ref.DxccCount(), 400);
  std::vector<std::string> known;
  for (const WorkedRecord& r : program.contest.WorkedTable)
    if (r[10] == '*') known.emplace_back(r.data(), 10);
  EXPECT_EQ(known.size(), 5000u);
  EXPECT_TRUE(std::is_sorted(known.begin(), known.end()));
  EXPECT_EQ(std::set<std::string>(known.begin(), known.end()).size(), known.size());
  const std::vector<std::string> lines = CrLfLines(ReadFileOrEmpty("DL1ABC.log"));
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2].substr(62, 4), "Q394") << lines[lines.size() - 2];
  EXPECT_EQ(lines.back().substr(72, 2), " -") << "an unknown entity: " << lines.back();
}

std::vector<FaultCase> AllCases() {
  std::vector<FaultCase> cases;
  for (Fault f : {Fault::kDiskFull, Fault::kDiskReadOnly, Fault::kLogImmutable,
                  Fault::kFolderRemoved})
    for (Operation o :
         {Operation::kLogQsos, Operation::kDeleteLast, Operation::kEditQso, Operation::kQuit})
      cases.push_back({f, o});
  cases.push_back({Fault::kMolvIniImmutable, Operation::kQuit});
  cases.push_back({Fault::kMolvIniFolder, Operation::kQuit});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultDuringOperation, ::testing::ValuesIn(AllCases()), Name);

}  // namespace
}  // namespace kolvarn::testing
