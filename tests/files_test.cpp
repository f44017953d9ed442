// The file helpers against what a contest folder may really hold: FIFOs and
// devices in place of files, files too large to be real, symbolic links.
#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/platform.h"
#include "scenario.h"

namespace kolvarn {
namespace {

using testing::ReadFileOrEmpty;
using testing::TempDir;
using testing::WriteFileBytes;

// Hands back the ProgramExit that ReadWholeFile throws, so a caller can check its code and
// message. A file that is read, or an empty optional, records a failure and yields a default
// ProgramExit; the caller's own checks still run after that.
ProgramExit ReadExpectingRefusal(const std::string& path) {
  try {
    ReadWholeFile(path);
  } catch (const ProgramExit& exit) {
    return exit;
  }
  ADD_FAILURE() << path << " was read";
  return {};
}

TEST(ReadWholeFile, RefusesWhatIsNotARegularFileAndSaysWhat) {
  TempDir dir;
  ASSERT_EQ(::mkfifo("fifo", 0644), 0);
  std::filesystem::create_symlink("/dev/zero", "zero");
  // A link is judged by what it leads to: the refusal has to say FIFO here, not link.
  std::filesystem::create_symlink("fifo", "to-fifo");
  struct Case {
    const char* name;
    const char* said;
  };
  // A FIFO with no writer would hang the start; /dev/zero would fill the memory.
  for (const Case& c : {Case{"fifo", "FIFO"}, Case{"to-fifo", "FIFO"}, Case{"zero", "device"}}) {
    const ProgramExit exit = ReadExpectingRefusal(c.name);
    EXPECT_EQ(exit.code, 2) << c.name;
    // The message names the path as it was passed in, so for the link it must say "to-fifo" and
    // not the name of its target.
    EXPECT_NE(exit.message.find(std::string("refusing to read ") + c.name), std::string::npos) << exit.message;
    EXPECT_NE(exit.message.find(c.said), std::string::npos) << exit.message;
  }
}

TEST(ReadWholeFile, RefusesAFileLargerThanAnyRealInput) {
  TempDir dir;
  WriteFileBytes("big.log", "x");
  // truncate() grows the one-byte file to one byte past the bound without writing 16 MB of data.
  ASSERT_EQ(::truncate("big.log", static_cast<off_t>(kMaxInputBytes) + 1), 0);
  const ProgramExit exit = ReadExpectingRefusal("big.log");
  EXPECT_NE(exit.message.find("larger than 16 MB"), std::string::npos) << exit.message;

  ASSERT_EQ(::truncate("big.log", static_cast<off_t>(kMaxInputBytes)), 0);
  EXPECT_EQ(ReadWholeFile("big.log")->size(), kMaxInputBytes) << "the bound itself is read";
}

TEST(ReadWholeFile, MissingFilesAndFoldersStayAbsent) {
  TempDir dir;
  // A folder gives the same empty optional as a missing name. Unlike the FIFO above it must not
  // end the program, since a ProgramExit would escape and fail this test.
  std::filesystem::create_directory("DXCC.lst");
  EXPECT_FALSE(ReadWholeFile("DXCC.lst").has_value());
  EXPECT_FALSE(ReadWholeFile("Stns.dta").has_value());
}

TEST(ReplaceFileDurably, WritesThroughASymbolicLink) {
  TempDir dir;
  std::filesystem::create_directory("store");
  WriteFileBytes("store/DL1ABC.log", "old\r\n");
  std::filesystem::create_symlink("store/DL1ABC.log", "DL1ABC.log");
  ReplaceFileDurably("DL1ABC.log", "new\r\n");
  // is_symlink() looks at the name itself, so this catches a rename over the link, which would
  // leave store/DL1ABC.log with the old text.
  EXPECT_TRUE(std::filesystem::is_symlink("DL1ABC.log")) << "the link was replaced by a copy";
  EXPECT_EQ(ReadFileOrEmpty("store/DL1ABC.log"), "new\r\n");
  EXPECT_FALSE(std::filesystem::exists("store/DL1ABC.log.tmp"));
}

TEST(ReplaceFileDurably, RefusesADanglingLink) {
  TempDir dir;
  std::filesystem::create_symlink("gone/DL1ABC.log", "DL1ABC.log");
  try {
    ReplaceFileDurably("DL1ABC.log", "new\r\n");
    ADD_FAILURE() << "a file was written in place of the link";
  } catch (const ProgramExit& exit) {
    EXPECT_NE(exit.message.find("DL1ABC.log"), std::string::npos) << exit.message;
  }
  // The link still counts as one although its target is missing; exists() would follow it and
  // return false.
  EXPECT_TRUE(std::filesystem::is_symlink("DL1ABC.log"));
}

TEST(Printable, ControlBytesAreShownEscaped) {
  struct Case {
    std::string in;
    bool keep_newlines;
    std::string out;
  };
  // Each control byte becomes \x and two upper-case hex digits. keep_newlines spares only the line
  // feed, so the carriage return in the fourth row is still escaped.
  const Case cases[] = {
      {"DL1ABC.log", false, "DL1ABC.log"},
      {"\x1b]0;owned\x07", false, "\\x1B]0;owned\\x07"},
      {"tab\there\x7f", false, "tab\\x09here\\x7F"},
      {"line one\nline\r two", true, "line one\nline\\x0D two"},
      {"line one\nline two", false, "line one\\x0Aline two"},
      {"Mü\xe4", false, "Mü\xe4"},  // letters above 127 stay
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Printable(c.in, c.keep_newlines), c.out) << c.in;
    // A second pass must change nothing, which holds only because the backslash is not itself
    // escaped.
    EXPECT_EQ(Printable(c.out, c.keep_newlines), c.out) << "escaped twice: " << c.in;
  }
}

}  // namespace
}  // namespace kolvarn
