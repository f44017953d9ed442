/*
 * Makes the kernel itself refuse file operations, by three means: lowering the thread's effective
 * capabilities, setting the immutable inode flag, and mounting a tmpfs of limited size. Each
 * constructor tries to apply its fault and records whether that worked; the destructor undoes only
 * what was recorded. Failed system calls are turned into text from errno, not thrown.
 */
#include "fault_injection.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <linux/fs.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace kolvarn::testing {

namespace {

constexpr const char* kFiller = "filler";

// Version 3 of the capability interface splits 64 bits over two 32-bit words, hence the array of
// two. Pid 0 in the header means the calling thread.
bool Capabilities(__user_cap_data_struct (&data)[2], bool set) {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  return ::syscall(set ? SYS_capset : SYS_capget, &header, data) == 0;
}

// Capability n is bit n % 32 of word n / 32, so CAP_DAC_READ_SEARCH, number 2, is bit 2 of word 0.
// The permitted set is left alone, which is what lets the destructor raise the bits again.
void SetEffective(int capability, bool on, __user_cap_data_struct (&data)[2]) {
  const unsigned word = static_cast<unsigned>(capability) / 32;
  const unsigned bit = 1u << (static_cast<unsigned>(capability) % 32);
  if (on) {
    data[word].effective |= bit;
  } else {
    data[word].effective &= ~bit;
  }
}

std::string Reason(const std::string& what) { return what + ": " + std::strerror(errno); }

bool SetImmutable(const std::string& path, bool on, std::string* error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (error) *error = Reason("open " + path);
    return false;
  }
  // The flags are read first and written back with one bit changed, so the other attributes
  // survive.
  int flags = 0;
  bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (ok) {
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  }
  // The reason is built before close, which could overwrite errno.
  if (!ok && error) *error = Reason("the immutable attribute on " + path);
  ::close(fd);
  return ok;
}

// Once per process: the mounts made from here on are this process's own.
std::string PrivateMountNamespace() {
  // The static runs the lambda once and keeps its result, so a failure is reported again to each
  // later caller without another attempt.
  static const std::string error = [] {
    if (::unshare(CLONE_NEWNS) != 0) return Reason("a mount namespace of its own");
    // A new namespace inherits shared propagation; without this step later mounts could spread
    // back to the parent namespace.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
      return Reason("private mounts");
    return std::string();
  }();
  return error;
}

}  // namespace

PermissionsBindRoot::PermissionsBindRoot() {
  if (::geteuid() != 0) return;
  // Stays false through the early return below, and turns true only once the reduced set is in
  // force.
  binds_ = false;
  __user_cap_data_struct data[2]{};
  if (!Capabilities(data, false)) return;
  SetEffective(CAP_DAC_OVERRIDE, false, data);
  SetEffective(CAP_DAC_READ_SEARCH, false, data);
  dropped_ = Capabilities(data, true);
  binds_ = dropped_;
}

PermissionsBindRoot::~PermissionsBindRoot() {
  if (!dropped_) return;
  __user_cap_data_struct data[2]{};
  if (!Capabilities(data, false)) return;
  SetEffective(CAP_DAC_OVERRIDE, true, data);
  SetEffective(CAP_DAC_READ_SEARCH, true, data);
  Capabilities(data, true);
}

Immutable::Immutable(std::string path) : path_(std::move(path)) {
  SetImmutable(path_, true, &error_);
}

Immutable::~Immutable() {
  if (error_.empty()) SetImmutable(path_, false, nullptr);
}

SmallDisk::SmallDisk(std::string folder, size_t bytes)
    : folder_(std::move(folder)), error_(PrivateMountNamespace()) {
  if (!error_.empty()) return;
  const std::string options = "size=" + std::to_string(bytes);
  if (::mount("tmpfs", folder_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
    error_ = Reason("mount a tmpfs on " + folder_);
    return;
  }
  mounted_ = true;
}

SmallDisk::~SmallDisk() {
  // MNT_DETACH takes the mount out of the tree even while files on it are still open.
  if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
}

void SmallDisk::Fill() {
  const std::string path = folder_ + "/" + kFiller;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  const std::string block(4096, 'F');
  while (::write(fd, block.data(), block.size()) > 0) {
  }
  // Single bytes use up whatever room was too small for another block.
  while (::write(fd, block.data(), 1) > 0) {
  }
  ::close(fd);
}

bool SmallDisk::SetReadOnly(bool read_only) {
  // A remount replaces the flags, so nosuid and nodev have to be given again.
  const unsigned long flags = MS_REMOUNT | MS_NOSUID | MS_NODEV | (read_only ? MS_RDONLY : 0);
  return mounted_ && ::mount("tmpfs", folder_.c_str(), "tmpfs", flags, nullptr) == 0;
}

void SmallDisk::RemoveFiller() { ::unlink((folder_ + "/" + kFiller).c_str()); }

}  // namespace kolvarn::testing
