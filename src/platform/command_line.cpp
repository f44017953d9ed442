/*
 * Reports an unusable command line and reads an input named on it, handing back an exit code or a
 * reason text for the caller to act on.
 */
#include "platform/command_line.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "platform/files.h"

namespace kolvarn {

int UsageError(std::ostream& err, std::string_view program, std::string_view message) {
  err << program << ": " << Printable(message) << "\n"
      << "Try '" << program << " --help' for more information.\n";
  return kUsageExit;
}

std::optional<std::string> ReadInput(const std::string& path, std::string& why) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) {
    why = std::strerror(errno);
    return std::nullopt;
  }
  if (S_ISDIR(st.st_mode)) {
    why = std::strerror(EISDIR);
    return std::nullopt;
  }
  try {
    // ReadWholeFile can give nullopt without setting errno, so it is cleared first; a zero left
    // afterwards is reported as EACCES.
    errno = 0;
    std::optional<std::string> content = ReadWholeFile(path);
    if (!content) why = std::strerror(errno != 0 ? errno : EACCES);
    return content;
  } catch (const FileRefused& e) {
    why = e.reason;
    return std::nullopt;
  }
}

}  // namespace kolvarn
