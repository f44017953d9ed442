/*
 * Reads, appends to and replaces files through POSIX calls, and turns trouble into exceptions:
 * FatalIoError throws ProgramExit for a failed call, RefuseInput and RefuseWrite throw FileRefused
 * for a file of the wrong kind or size. A replacement goes through a temporary file, a flush, a
 * rename and a flush of the directory, in that order. A durable append writes in place and cuts
 * the file back when a write fails. With kWriteThrough both ask LogFileProblem before touching
 * anything. HeldFile keeps a descriptor, so what it reads follows the opened file and not the
 * name.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"

namespace kolvarn {

// Ends by throwing, not by calling exit. Unwinding does not close a raw descriptor, so callers
// close theirs before coming here.
void FatalIoError(std::string_view path, int error_number, std::string_view action) {
  std::string message = "kolvarn: cannot ";
  message += action;
  message += " ";
  message += Printable(path);
  message += ": ";
  message += std::strerror(error_number);
  throw ProgramExit{2, message};
}

std::vector<std::string> SplitLines(std::string_view content) {
  std::vector<std::string> lines;
  std::string current;
  // Tells an unfinished last line from the nothing after a final line end: "a\nb" and "a\nb\n"
  // both give two lines, while "a\n\n" gives "a" and an empty line.
  bool pending = false;
  for (size_t i = 0; i < content.size(); ++i) {
    const char c = content[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(std::move(current));
      current.clear();
      pending = false;
      // Skips the LF of a CR LF pair, which would otherwise add an empty line.
      if (c == '\r' && i + 1 < content.size() && content[i + 1] == '\n') ++i;
    } else {
      current.push_back(c);
      pending = true;
    }
  }
  if (pending) lines.push_back(std::move(current));
  return lines;
}

namespace {

[[noreturn]] void RefuseInput(std::string_view path, std::string_view why) {
  FileRefused refused;
  refused.code = 2;
  refused.message = "kolvarn: refusing to read " + Printable(path) + ": " + std::string(why);
  refused.reason = why;
  throw refused;
}

std::string TooLarge() {
  // The shift turns bytes into whole megabytes: 16u << 20 is told as 16 MB.
  return "larger than " + std::to_string(kMaxInputBytes >> 20) + " MB";
}

// A FIFO, a device or a socket in place of a file is refused before it is
// opened (opening a device can act on it), and again after, in case the name
// was swapped in between.
void RefuseUnlessRegular(std::string_view path, const struct stat& st) {
  if (S_ISREG(st.st_mode)) return;
  if (S_ISFIFO(st.st_mode)) RefuseInput(path, "it is a FIFO, not a file");
  if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) RefuseInput(path, "it is a device, not a file");
  if (S_ISSOCK(st.st_mode)) RefuseInput(path, "it is a socket, not a file");
  RefuseInput(path, "it is not a regular file");
}

}  // namespace

std::string Printable(std::string_view text, bool keep_newlines) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    // Where char is signed, bytes from 0x80 up are negative and would pass the test below 0x20; as
    // unsigned they go through unchanged, and UTF-8 text with them. ESC, 0x1B, becomes \x1B from
    // its two halves, 1 and 11.
    const auto b = static_cast<unsigned char>(c);
    if ((b < 0x20 && !(keep_newlines && c == '\n')) || b == 0x7F) {
      out += "\\x";
      out += kHex[b >> 4];
      out += kHex[b & 15];
    } else {
      out += c;
    }
  }
  return out;
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  if (S_ISDIR(st.st_mode)) return std::nullopt;
  RefuseUnlessRegular(path, st);
  // O_NONBLOCK keeps the open from hanging if the name has become a FIFO since the stat, and
  // O_NOCTTY keeps a terminal from becoming the controlling one.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  if (::fstat(fd, &st) == 0 && !S_ISREG(st.st_mode)) {
    ::close(fd);
    if (S_ISDIR(st.st_mode)) return std::nullopt;
    // Throws whenever it is reached, as the file was just found not to be regular; the descriptor
    // is already closed by then.
    RefuseUnlessRegular(path, st);
  }
  // A file already too large is refused before any of it is read into memory.
  if (static_cast<uint64_t>(st.st_size) > kMaxInputBytes) {
    ::close(fd);
    RefuseInput(path, TooLarge());
  }
  std::string content;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      // Saved first, because close may change errno.
      const int e = errno;
      ::close(fd);
      FatalIoError(path, e, "read");
    }
    content.append(buffer, static_cast<size_t>(n));
    if (content.size() > kMaxInputBytes) {  // grew while being read
      ::close(fd);
      RefuseInput(path, TooLarge());
    }
  }
  ::close(fd);
  return content;
}

namespace {

// Writes every byte, flushes them to the disk and closes: 0, or the errno of
// the step that failed (the descriptor is closed either way).
int WriteSyncClose(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      const int e = errno;
      ::close(fd);
      return e;
    }
    // write may take only part of the bytes: the view drops what was taken and the loop goes on
    // with the rest.
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  // EINVAL and EROFS mean that the file does not support syncing, so they do not count as a failed
  // write.
  if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) {
    const int e = errno;
    ::close(fd);
    return e;
  }
  // close can report a write error that came late, so its result counts too.
  return ::close(fd) == 0 ? 0 : errno;
}

// Ends AppendDurably the way WriteSyncClose ends a replacement, but throws through FatalIoError
// where that one returns the errno.
void SyncAndClose(int fd, const std::string& path) {
  if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) {
    const int e = errno;
    ::close(fd);
    FatalIoError(path, e, "write");
  }
  if (::close(fd) != 0) FatalIoError(path, errno, "close");
}

// A rename changes the directory, so the directory has to be flushed for the new name to survive a
// power cut. Errors are ignored, since the new file is already in place under its name.
void SyncDirectory(const std::string& path) {
  const int dfd = ::open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return;
  ::fsync(dfd);
  ::close(dfd);
}

}  // namespace

std::string DirectoryOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  // For "/a.log" the cut below would give an empty string, not the root.
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

namespace {

[[noreturn]] void RefuseWrite(std::string_view path, const std::string& why) {
  FileRefused refused;
  refused.code = 2;
  refused.message = "kolvarn: refusing to write " + Printable(path) + ": " + why;
  refused.reason = why;
  throw refused;
}

std::string KindOf(mode_t mode) {
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISDIR(mode)) return "a folder";
  return "not a regular file";
}

std::string LinkText(const std::string& path) {
  char buffer[4096];
  const ssize_t n = ::readlink(path.c_str(), buffer, sizeof buffer);
  // readlink adds no terminating zero, so the length comes from n; a failed or empty answer shows
  // as "?".
  return n > 0 ? Printable(std::string_view(buffer, static_cast<size_t>(n))) : std::string("?");
}

// The file a symbolic link finally names (the log is replaced there).
std::string ResolvedLink(const std::string& path) {
  // Given a null buffer, realpath allocates the result, which must be freed once it is copied.
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) FatalIoError(path, errno, "write through the link");
  std::string target(resolved);
  std::free(resolved);
  return target;
}

// The temporary file is ours alone: a leftover of a crash, or anything put in
// its place (a link to another file), is removed, never written through.
int CreateTemporary(const std::string& temp) {
  ::unlink(temp.c_str());
  // With O_CREAT, O_EXCL makes the open fail if the name is taken again after the unlink, so an
  // existing file or link is never opened here.
  return ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
}

}  // namespace

// lstat looks at the name itself; for a link, stat then fills the same st with the target, so the
// later checks judge the file that would really be replaced. An absent name is no problem, but a
// link to an absent file is one.
std::string LogFileProblem(const std::string& path) {
  struct stat st{};
  if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT ? std::string() : std::strerror(errno);
  std::string it = "it is ";
  if (S_ISLNK(st.st_mode)) {
    if (::stat(path.c_str(), &st) != 0) {
      return errno == ENOENT ? "it is a symbolic link to " + LinkText(path) + ", which does not exist"
                             : std::string("its symbolic link cannot be followed: ") + std::strerror(errno);
    }
    // This opening lets the checks below serve both cases: "it is read-only" or "it links to X,
    // which is read-only".
    it = "it links to " + LinkText(path) + ", which is ";
  }
  if (!S_ISREG(st.st_mode)) return it + KindOf(st.st_mode) + ", not a file";
  if (st.st_nlink > 1) {
    return it + "one of " + std::to_string(st.st_nlink) +
           " names of one file (hard links): a new log would leave the others holding the old one";
  }
  // Tests the mode bits and not the caller's own access: one write bit, whoever it is for, is
  // enough, and a file without one is refused even to root.
  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
    return it + "read-only (chmod u+w " + Printable(path) + " makes it writable)";
  }
  return {};
}

void AppendTrace(const std::string& path, std::string_view bytes) {
  // With O_NONBLOCK, a FIFO without a reader makes the open fail at once and does not hold up the
  // program.
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0644);
  if (fd < 0) return;
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    // Gives up without undoing anything, so a part of the bytes may stay in the trace.
    if (n <= 0) break;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  ::close(fd);
}

void AppendDurably(const std::string& path, std::string_view bytes, LinkUse links) {
  int flags = O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  struct stat st{};
  // Only kWriteThrough leaves O_NOFOLLOW out, so that the open goes through the log's link. The
  // other branches set it: a link that appears after the lstat makes the open fail and is not
  // written through.
  if (links == LinkUse::kWriteThrough) {
    if (const std::string problem = LogFileProblem(path); !problem.empty()) RefuseWrite(path, problem);
  } else if (::lstat(path.c_str(), &st) == 0) {
    if (S_ISLNK(st.st_mode)) {
      ::unlink(path.c_str());  // the link goes; what it named is not touched
    } else if (!S_ISREG(st.st_mode)) {
      RefuseWrite(path, "it is " + KindOf(st.st_mode) + ", not a file");
    }
    flags |= O_NOFOLLOW;
  } else {
    flags |= O_NOFOLLOW;
  }
  const int fd = ::open(path.c_str(), flags, 0644);
  if (fd < 0) FatalIoError(path, errno, "append to");
  // A write that fails half-way (disk full, size limit) must not leave a torn
  // line behind: cut the file back to what it held before.
  const bool sized = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (!sized) {  // swapped in between the look and the open
    ::close(fd);
    RefuseWrite(path, "it is not a regular file");
  }
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      const int e = errno;
      // st_size is the length fstat gave on this descriptor before the first write; the fsync
      // makes the cut itself durable.
      if (::ftruncate(fd, st.st_size) == 0) ::fsync(fd);
      ::close(fd);
      FatalIoError(path, e, "write");
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  SyncAndClose(fd, path);
}

void ReplaceFileDurably(const std::string& name, std::string_view content, LinkUse links) {
  // path is where the content goes, name is what messages quote; they differ only when the log's
  // link has been resolved.
  std::string path = name;
  struct stat st{};
  if (links == LinkUse::kWriteThrough) {
    if (const std::string problem = LogFileProblem(name); !problem.empty()) RefuseWrite(name, problem);
    // Renaming over the link would leave its target behind, stale.
    if (::lstat(name.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) path = ResolvedLink(name);
  }
  // The operator is told about the file he knows.
  if (const ReplaceFailure f = ReplaceFileAt(path, content); f.error != 0) FatalIoError(name, f.error, f.what);
}

ReplaceFailure ReplaceFileAt(const std::string& path, std::string_view content) {
  // A failed attempt leaves no half-written copy taking the space that a full
  // disk has left.
  const std::string temp = path + ".tmp";
  const int fd = CreateTemporary(temp);
  if (fd < 0) return {errno, "write"};
  // The content must be on the disk before the rename. In the other order, a power cut could leave
  // the final name on an incomplete file.
  if (const int e = WriteSyncClose(fd, content); e != 0) {
    ::unlink(temp.c_str());
    return {e, "write"};
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    // The unlink may change errno, so the reason of the failed rename is kept first.
    const int e = errno;
    ::unlink(temp.c_str());
    return {e, "replace"};
  }
  SyncDirectory(path);
  return {};
}

void ClearAttributes(const std::string& path) {
  struct stat st{};
  // chmod follows links, hence the lstat before it. The mask 07777 drops the file type and keeps
  // the permissions: 0444 becomes 0644.
  if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode))
    ::chmod(path.c_str(), (st.st_mode & 07777) | S_IRUSR | S_IWUSR);
}

bool HeldFile::Hold(const std::string& path) {
  // What was held is let go even when the new path then fails; without this, a second Hold would
  // leak the first descriptor.
  Release();
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  // Checked again on the descriptor, since the name may have come to lead elsewhere between the
  // stat and the open.
  if (fd_ >= 0 && (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode))) Release();
  return fd_ >= 0;
}

void HeldFile::Release() {
  if (fd_ >= 0) ::close(fd_);
  // Makes a further call do nothing, such as the destructor's after an explicit Release.
  fd_ = -1;
}

// Device and inode together identify a file. After ReplaceFileAt renames a new file over the name
// this turns false, while an append in place keeps it true. The open descriptor keeps the held
// inode from being reused, so a later file cannot match by chance.
bool HeldFile::Holds(const std::string& path) const {
  struct stat held{}, named{};
  return fd_ >= 0 && ::fstat(fd_, &held) == 0 && ::stat(path.c_str(), &named) == 0 &&
         held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

int64_t HeldFile::Size() const {
  struct stat st{};
  return fd_ >= 0 && ::fstat(fd_, &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

std::optional<std::string> HeldFile::Read() const {
  const int64_t size = Size();
  if (size < 0 || static_cast<uint64_t>(size) > kMaxInputBytes) return std::nullopt;
  std::string content(static_cast<size_t>(size), '\0');
  size_t got = 0;
  while (got < content.size()) {
    // pread takes its own offset and leaves the descriptor's position alone, so each Read starts
    // at the beginning again.
    const ssize_t n = ::pread(fd_, content.data() + got, content.size() - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    // Zero means that the file has become shorter than the size taken above; no partial content is
    // returned. Bytes added after that size was taken are left out.
    if (n <= 0) return std::nullopt;
    got += static_cast<size_t>(n);
  }
  return content;
}

// stat follows links, so a link to an absent file counts as absent; a folder counts as existing.
bool FileExists(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0;
}

}  // namespace kolvarn
