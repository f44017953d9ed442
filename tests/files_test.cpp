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

// Hands back the refusal so the caller can check its code and text. A read that succeeds is
// recorded with ADD_FAILURE, which, unlike FAIL, may stand in a function that returns a value; the
// caller then goes on with a default ProgramExit.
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
  std::filesystem::create_symlink("fifo", "to-fifo");
  struct Case {
    const char* name;
    const char* said;
  };
  // A FIFO with no writer would hang the start; /dev/zero would fill the memory.
  for (const Case& c : {Case{"fifo", "FIFO"}, Case{"to-fifo", "FIFO"}, Case{"zero", "device"}}) {
    // The message has to carry the name as it was passed in, while the kind comes from what the
    // link leads to: "to-fifo" is refused under that name, but as a FIFO.
    const ProgramExit exit = ReadExpectingRefusal(c.name);
    EXPECT_EQ(exit.code, 2) << c.name;
    EXPECT_NE(exit.message.find(std::string("refusing to read ") + c.name), std::string::npos) << exit.message;
    EXPECT_NE(exit.message.find(c.said), std::string::npos) << exit.message;
  }
}

TEST(ReadWholeFile, RefusesAFileLargerThanAnyRealInput) {
  TempDir dir;
  WriteFileBytes("big.log", "x");
  // Growing the file with truncate sets its size without writing the bytes. Cutting off one byte
  // afterwards gives the largest size still accepted, so the two halves fix the limit exactly.
  ASSERT_EQ(::truncate("big.log", static_cast<off_t>(kMaxInputBytes) + 1), 0);
  const ProgramExit exit = ReadExpectingRefusal("big.log");
  EXPECT_NE(exit.message.find("larger than 16 MB"), std::string::npos) << exit.message;

  ASSERT_EQ(::truncate("big.log", static_cast<off_t>(kMaxInputBytes)), 0);
  EXPECT_EQ(ReadWholeFile("big.log")->size(), kMaxInputBytes) << "the bound itself is read";
}

TEST(ReadWholeFile, MissingFilesAndFoldersStayAbsent) {
  TempDir dir;
  // A folder under an input file's name gives an empty result just like a missing file, whereas a
  // FIFO or device ends in an exception.
  std::filesystem::create_directory("DXCC.lst");
  EXPECT_FALSE(ReadWholeFile("DXCC.lst").has_value());
  EXPECT_FALSE(ReadWholeFile("Stns.dta").has_value());
}

namespace fs = std::filesystem;

// Looks at the name itself: symlink_status does not follow links, so a link to a FIFO gives false.
bool IsFifo(const std::string& path) { return fs::is_fifo(fs::symlink_status(path)); }

// Files that a contest folder received from someone else, or tidied by hand,
// may hold in place of the program's own; "victim" stands for the user's
// ~/.bashrc, the FIFO for a device.
struct LinkCase {
  const char* name;
  // Runs in a fresh, empty folder and sets up whatever stands at or around DL1ABC.bak, the one
  // name written in every case, the log cases included.
  void (*make)();
  LinkUse links;
  bool refused;
  void (*check)();  // after the attempt
};

// A named function rather than a lambda, because the append test picks its cases by comparing this
// pointer.
void LinkToVictim() {
  WriteFileBytes("victim", "export PATH\n");
  fs::create_symlink("victim", "DL1ABC.bak");
}
// The FIFO has no reader, so a plain blocking open for writing through the link would wait forever
// instead of failing.
void LinkToFifo() {
  ASSERT_EQ(::mkfifo("device", 0644), 0);
  fs::create_symlink("device", "DL1ABC.bak");
}
void VictimUntouched() {
  EXPECT_EQ(ReadFileOrEmpty("victim"), "export PATH\n");
  EXPECT_FALSE(fs::is_symlink("DL1ABC.bak")) << "the link itself is replaced";
  EXPECT_EQ(ReadFileOrEmpty("DL1ABC.bak"), "new\r\n");
}

// With kReplaceLink whatever the link leads to is irrelevant and no case is refused. With
// kWriteThrough only the link to an existing regular file succeeds; a device, a missing target, a
// second hard link and a read-only file are each refused with the old state kept.
const LinkCase kLinkCases[] = {
    {"backup linked to another file", LinkToVictim, LinkUse::kReplaceLink, false, VictimUntouched},
    {"backup linked to a device", LinkToFifo, LinkUse::kReplaceLink, false,
     [] {
       EXPECT_TRUE(IsFifo("device"));
       EXPECT_EQ(ReadFileOrEmpty("DL1ABC.bak"), "new\r\n");
     }},
    {"dangling backup link", [] { fs::create_symlink("gone/DL1ABC.bak", "DL1ABC.bak"); },
     LinkUse::kReplaceLink, false, [] { EXPECT_EQ(ReadFileOrEmpty("DL1ABC.bak"), "new\r\n"); }},
    {"temporary name linked to another file",
     [] {
       WriteFileBytes("victim", "export PATH\n");
       // Here the link sits on the temporary name, so opening that name without care would
       // overwrite victim even though DL1ABC.bak itself is no link.
       fs::create_symlink("victim", "DL1ABC.bak.tmp");
     },
     LinkUse::kReplaceLink, false,
     [] {
       EXPECT_EQ(ReadFileOrEmpty("victim"), "export PATH\n");
       EXPECT_EQ(ReadFileOrEmpty("DL1ABC.bak"), "new\r\n");
       // The status of the name itself is tested, so a leftover link counts as present even if it
       // dangles.
       EXPECT_FALSE(fs::exists(fs::symlink_status("DL1ABC.bak.tmp")));
     }},
    {"log linked to a file kept elsewhere",
     [] {
       fs::create_directory("store");
       WriteFileBytes("store/DL1ABC.bak", "old\r\n");
       fs::create_symlink("store/DL1ABC.bak", "DL1ABC.bak");
     },
     LinkUse::kWriteThrough, false,
     [] {
       EXPECT_TRUE(fs::is_symlink("DL1ABC.bak")) << "the link was replaced by a copy";
       EXPECT_EQ(ReadFileOrEmpty("store/DL1ABC.bak"), "new\r\n");
       EXPECT_FALSE(fs::exists("store/DL1ABC.bak.tmp"));
     }},
    {"log linked to a device", LinkToFifo, LinkUse::kWriteThrough, true,
     [] { EXPECT_TRUE(IsFifo("device")); }},
    {"dangling log link", [] { fs::create_symlink("gone/DL1ABC.bak", "DL1ABC.bak"); },
     LinkUse::kWriteThrough, true, [] { EXPECT_TRUE(fs::is_symlink("DL1ABC.bak")); }},
    {"log with a second name",
     [] {
       WriteFileBytes("other", "old\r\n");
       // Renaming a new file over one of two hard links would split them: DL1ABC.bak would get the
       // new text and "other" would keep the old. The count of 2 afterwards shows that both names
       // still share one file.
       fs::create_hard_link("other", "DL1ABC.bak");
     },
     LinkUse::kWriteThrough, true,
     [] {
       EXPECT_EQ(ReadFileOrEmpty("other"), "old\r\n");
       EXPECT_EQ(fs::hard_link_count("DL1ABC.bak"), 2u);
     }},
    {"read-only log",
     [] {
       // A rename needs write permission on the folder, not on the file it replaces, so mode 0444
       // alone would not stop a replacement; the refusal has to come from looking at the file.
       WriteFileBytes("DL1ABC.bak", "old\r\n");
       ::chmod("DL1ABC.bak", 0444);
     },
     LinkUse::kWriteThrough, true, [] { EXPECT_EQ(ReadFileOrEmpty("DL1ABC.bak"), "old\r\n"); }},
};

TEST(ReplaceFileDurably, NeverWritesWhereALinkPointsButThroughTheLogsLink) {
  for (const LinkCase& c : kLinkCases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    c.make();
    bool refused = false;
    try {
      ReplaceFileDurably("DL1ABC.bak", "new\r\n", c.links);
    } catch (const FileRefused& exit) {
      refused = true;
      EXPECT_EQ(exit.code, 2);
      EXPECT_NE(exit.message.find("refusing to write DL1ABC.bak: " + exit.reason), std::string::npos)
          << exit.message;
    }
    // Compared outside the try block, so both a missing and an unexpected refusal fail. The state
    // check then runs either way, since a refused write must leave things as they were.
    EXPECT_EQ(refused, c.refused);
    c.check();
  }
}

TEST(AppendDurably, ASideFileLinkIsReplacedAndALogLinkWrittenThrough) {
  for (const LinkCase& c : kLinkCases) {
    // Only the set-up and the check are borrowed from the table; links and refused are ignored,
    // because kReplaceLink is passed below. The device set-up therefore runs twice, once with each
    // of its checks.
    if (c.make != LinkToVictim && c.make != LinkToFifo) continue;
    SCOPED_TRACE(c.name);
    TempDir dir;
    c.make();
    AppendDurably("DL1ABC.bak", "new\r\n", LinkUse::kReplaceLink);
    // For the linked victim the result must be "new\r\n" alone: appending to a replaced link
    // starts an empty file and does not copy the victim's text in front.
    c.check();
  }
  TempDir dir;
  WriteFileBytes("kept.log", "head\r\n");
  fs::create_symlink("kept.log", "DL1ABC.log");
  AppendDurably("DL1ABC.log", "QSO\r\n", LinkUse::kWriteThrough);
  EXPECT_EQ(ReadFileOrEmpty("kept.log"), "head\r\nQSO\r\n");
  ASSERT_EQ(::mkfifo("DL1ABC.frq", 0644), 0);
  EXPECT_THROW(AppendDurably("DL1ABC.frq", "line\r\n"), FileRefused) << "a FIFO is never opened";
}

TEST(Printable, ControlBytesAreShownEscaped) {
  struct Case {
    std::string in;
    bool keep_newlines;
    std::string out;
  };
  // Escapes are \x and two upper-case hex digits. keep_newlines spares only LF; a CR is escaped
  // even then, as it could move the cursor back over text already shown.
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
    // Backslashes pass unchanged, so text that is already escaped can go through again without
    // growing.
    EXPECT_EQ(Printable(c.out, c.keep_newlines), c.out) << "escaped twice: " << c.in;
  }
}

}  // namespace
}  // namespace kolvarn
