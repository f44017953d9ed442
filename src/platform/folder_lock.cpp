#include "platform/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/files.h"

namespace kolvarn {
namespace {

// The process id the holder wrote into the file, or empty.
std::string HolderOf(int fd) {
  char buf[32];
  const ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
  if (n <= 0) return {};
  std::string pid;
  for (ssize_t i = 0; i < n && buf[i] >= '0' && buf[i] <= '9'; ++i) pid += buf[i];
  return pid;
}

}  // namespace

std::unique_ptr<FolderLock> FolderLock::Take(const std::string& folder, std::string& error,
                                             const std::string& what) {
  const std::string path = folder + "/" + kFolderLockFile;
  bool writable = true;
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW, 0644);
  if (fd < 0 && errno == ELOOP) {
    // Never followed: the lock file is the program's own, a link in its place
    // was put there by hand.
    char target[4096];
    const ssize_t n = ::readlink(path.c_str(), target, sizeof target);
    error = "cannot lock " + what + ": " + Printable(path) + " is a symbolic link" +
            (n > 0 ? " to " + Printable(std::string_view(target, static_cast<size_t>(n))) : std::string()) +
            ", not the lock file; remove it and start again. Nothing has been changed.";
    return nullptr;
  }
  if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
    // A folder we may not write to: an existing lock file still locks, and
    // without one the folder itself does (flock works on a directory too).
    writable = false;
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW);
    if (fd < 0) fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  }
  if (fd < 0) {
    error = "cannot lock " + what + " (" + Printable(path) + "): " + std::strerror(errno);
    return nullptr;
  }
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    const int e = errno;
    if (e == EWOULDBLOCK) {
      const std::string pid = HolderOf(fd);
      error = what + " is in use by another kolvarn" +
              (pid.empty() ? std::string() : " (process " + pid + ")") +
              "; only one may log there at a time. Nothing has been changed.";
    } else {
      error = "cannot lock " + what + " (" + Printable(path) + "): " + std::strerror(e);
    }
    ::close(fd);
    return nullptr;
  }
  if (writable) {
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) == 0) {
      const ssize_t ignored = ::pwrite(fd, pid.data(), pid.size(), 0);
      (void)ignored;
    }
  }
  return std::unique_ptr<FolderLock>(new FolderLock(fd));
}

FolderLock::~FolderLock() { ::close(fd_); }

}  // namespace kolvarn
