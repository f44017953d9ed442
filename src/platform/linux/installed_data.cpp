#include "platform/linux/installed_data.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace kolvarn::linux_platform {
namespace {

constexpr const char* kDefaultFiles[] = {"Texts.lst", "DXCC.lst", "Stns.dta"};

// Copies src to dst unless dst exists; false when nothing was copied, with
// the reason in `why` unless it was that dst exists.
bool CopyNew(const std::string& src, const std::string& dst, std::string& why) {
  const int in = ::open(src.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    why = src + ": " + std::strerror(errno);
    return false;
  }
  // O_EXCL: a file that appears meanwhile is still never overwritten.
  const int out = ::open(dst.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (out < 0) {
    const int e = errno;
    ::close(in);
    if (e != EEXIST) why = dst + ": " + std::strerror(e);
    return false;
  }
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(in, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      why = src + ": " + std::strerror(errno);
      break;
    }
    if (n == 0) break;
    for (ssize_t done = 0; done < n && why.empty();) {
      const ssize_t w = ::write(out, buf + done, static_cast<size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w < 0) why = dst + ": " + std::strerror(errno);
      else done += w;
    }
    if (!why.empty()) break;
  }
  ::close(in);
  if (::close(out) != 0 && why.empty()) why = dst + ": " + std::strerror(errno);
  if (why.empty()) return true;
  ::unlink(dst.c_str());  // no half file that would pass for data
  return false;
}

}  // namespace

std::string InstalledDataDir() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  const std::filesystem::path dir = (exe.parent_path() / KOLVARN_DATA_FROM_BINDIR).lexically_normal();
  if (!std::filesystem::is_directory(dir, ec)) return {};
  return dir.string();
}

std::vector<std::string> CopyMissingDefaults(const std::string& from_dir, const std::string& to_dir) {
  std::vector<std::string> said;
  for (const char* name : kDefaultFiles) {
    const std::string src = from_dir + "/" + name;
    const std::string dst = to_dir + "/" + name;
    struct stat st{};
    if (::lstat(dst.c_str(), &st) == 0 || errno != ENOENT) continue;  // there (or unreadable): left alone
    if (::stat(src.c_str(), &st) != 0) continue;  // nothing to copy: the program's own notice tells
    std::string why;
    if (CopyNew(src, dst, why)) {
      said.push_back(std::string(name) + " was missing here: copied the default from " + from_dir);
    } else if (!why.empty()) {
      said.push_back(std::string("cannot copy the default ") + name + ": " + why);
    }
  }
  return said;
}

}  // namespace kolvarn::linux_platform
