// One running program per contest folder. Two programs logging into the same
// folder would hand out the same serials and each rewrite the log from its own
// memory, deleting the other's QSOs. The lock is an flock on a small file in
// the folder: the kernel drops it when the holder ends in any way, a crash or
// a kill included, so there is never a stale lock to clear by hand.
#pragma once

#include <memory>
#include <string>

namespace kolvarn {

inline constexpr const char* kFolderLockFile = "kolvarn.lock";

class FolderLock {
 public:
  // The folder's lock, or nullptr and a message saying why not (another
  // program holds it: which process, when the file tells). `what` names the
  // folder in that message.
  static std::unique_ptr<FolderLock> Take(const std::string& folder, std::string& error,
                                          const std::string& what = "this contest folder");
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  explicit FolderLock(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace kolvarn
