/*
 * Checks that default data files are copied from a share folder into a contest folder only where
 * they are missing, and that each copy, made or failed, gives one line of text. The fixture builds
 * both folders anew under a unique temporary root, and a test then changes what it needs, calls
 * the function and compares the returned lines with what is on disk.
 */
#include "platform/linux/installed_data.h"

#include <stdlib.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace kolvarn::linux_platform {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, so a comparison with real content also
// fails for a missing file.
std::string Read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The temporary stream is destroyed at the end of the statement, which flushes and closes the file
// before the next step reads it.
void Write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

class InstalledDefaults : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/kolvarn-defaults-XXXXXX";
    // mkdtemp fills in the X's in place, so the template has to be a writable array.
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    share_ = root_ / "share";
    folder_ = root_ / "contest";
    fs::create_directories(share_);
    fs::create_directories(folder_);
    Write(share_ / "Texts.lst", "default texts\r\n");
    Write(share_ / "DXCC.lst", "default dxcc\r\n");
    Write(share_ / "Stns.dta", "default stations\r\n");
  }
  void TearDown() override {
    // TearDown also runs after a failed SetUp; root_ is then still empty and there is nothing to
    // remove.
    if (!root_.empty()) fs::remove_all(root_);
  }
  fs::path root_, share_, folder_;
};

TEST_F(InstalledDefaults, CopiesOnlyWhatIsMissingAndSaysSo) {
  Write(folder_ / "Texts.lst", "my own texts\r\n");
  const auto said = CopyMissingDefaults(share_.string(), folder_.string());
  ASSERT_EQ(said.size(), 2u);
  EXPECT_EQ(said[0], "DXCC.lst was missing here: copied the default from " + share_.string());
  EXPECT_EQ(said[1], "Stns.dta was missing here: copied the default from " + share_.string());
  EXPECT_EQ(Read(folder_ / "Texts.lst"), "my own texts\r\n") << "an existing file is never overwritten";
  EXPECT_EQ(Read(folder_ / "DXCC.lst"), "default dxcc\r\n");
  EXPECT_EQ(Read(folder_ / "Stns.dta"), "default stations\r\n");
  EXPECT_TRUE(CopyMissingDefaults(share_.string(), folder_.string()).empty())
      << "a second start copies nothing";
}

// A dangling link counts as a file that is there: the operator's own business.
TEST_F(InstalledDefaults, LeavesALinkAndAMissingDefaultAlone) {
  // The link's target does not exist, so a copy written through the link would create it; the
  // check on "elsewhere" below would show that.
  fs::create_symlink(root_ / "elsewhere", folder_ / "DXCC.lst");
  fs::remove(share_ / "Stns.dta");
  const auto said = CopyMissingDefaults(share_.string(), folder_.string());
  ASSERT_EQ(said.size(), 1u) << "Stns.dta has no default: the program's own notice tells";
  EXPECT_EQ(said[0].substr(0, 9), "Texts.lst");
  EXPECT_FALSE(fs::exists(root_ / "elsewhere"));
  EXPECT_FALSE(fs::exists(folder_ / "Stns.dta"));
}

// Copying that fails is told; the files then stay missing for the program's notices.
TEST_F(InstalledDefaults, ACopyThatFailsIsTold) {
  // This folder is not created, so each of the three copies fails and gives its own line.
  const fs::path gone = folder_ / "gone";
  const auto said = CopyMissingDefaults(share_.string(), gone.string());
  ASSERT_EQ(said.size(), 3u);
  EXPECT_EQ(said[0], "cannot copy the default Texts.lst: " + (gone / "Texts.lst").string() +
                         ": No such file or directory");
}

// A program in a build folder has no installed data next to it.
TEST(InstalledDataDir, NoneForAProgramOutsideAnInstalledTree) { EXPECT_EQ(InstalledDataDir(), ""); }

}  // namespace
}  // namespace kolvarn::linux_platform
