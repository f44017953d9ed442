#include "platform/folder_lock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "fault_injection.h"
#include "scenario.h"

namespace kolvarn {
namespace {

using testing::ReadFileOrEmpty;
using testing::TempDir;

// flock locks belong to an open file, so a second Take in the same process
// meets the first just as a second program would.
TEST(FolderLock, OneHolderPerFolderAndItSaysWhichProcess) {
  TempDir dir;
  std::string error;
  std::unique_ptr<FolderLock> first = FolderLock::Take(".", error);
  ASSERT_TRUE(first) << error;
  EXPECT_EQ(ReadFileOrEmpty(kFolderLockFile), std::to_string(::getpid()) + "\n");

  std::unique_ptr<FolderLock> second = FolderLock::Take(".", error);
  EXPECT_FALSE(second);
  EXPECT_NE(error.find("in use by another kolvarn (process " + std::to_string(::getpid()) + ")"),
            std::string::npos)
      << error;

  first.reset();  // the holder ends: the folder is free at once
  EXPECT_TRUE(FolderLock::Take(".", error)) << error;
}

// The lock file is never opened through a link: the start says what is in
// its way instead of "Too many levels of symbolic links".
TEST(FolderLock, ALockFileThatIsALinkIsNamedAndLeftAlone) {
  TempDir dir;
  testing::WriteFileBytes("elsewhere", "precious\n");
  std::filesystem::create_symlink("elsewhere", kFolderLockFile);
  std::string error;
  EXPECT_FALSE(FolderLock::Take(".", error));
  EXPECT_NE(error.find("kolvarn.lock is a symbolic link to elsewhere, not the lock file; remove it"),
            std::string::npos)
      << error;
  EXPECT_EQ(ReadFileOrEmpty("elsewhere"), "precious\n");
}

TEST(FolderLock, AReadOnlyFolderIsStillLocked) {
  TempDir dir;
  const testing::PermissionsBindRoot as_a_user;
  if (!as_a_user.binds()) GTEST_SKIP() << "root's file capabilities cannot be dropped here";
  std::filesystem::create_directory("ro");
  ASSERT_EQ(::chmod("ro", 0555), 0);
  std::string error;
  std::unique_ptr<FolderLock> first = FolderLock::Take("ro", error);
  std::unique_ptr<FolderLock> second = FolderLock::Take("ro", error);
  ::chmod("ro", 0755);
  ASSERT_TRUE(first) << error;
  EXPECT_FALSE(second);
  EXPECT_FALSE(std::filesystem::exists("ro/kolvarn.lock"));
}

}  // namespace
}  // namespace kolvarn
