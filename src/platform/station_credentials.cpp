/*
 * Loads the station login from the first line of a file, testing the permission bits before the
 * content is read. The result holds either a user and password or a token; a refusal sets error
 * and returns nullopt.
 */
#include "platform/station_credentials.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/files.h"

namespace kolvarn {

std::optional<StationCredentials> ReadStationCredentials(const std::string& path, std::string& error) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    error = "STATION_CREDENTIALS " + path + ": " + std::strerror(errno);
    return std::nullopt;
  }
  if ((st.st_mode & 077) != 0) {
    error = "STATION_CREDENTIALS " + path + " may be read by others than its owner (chmod 600 " + path + ")";
    return std::nullopt;
  }
  const std::optional<std::string> text = ReadWholeFile(path);
  // A failed read gives no lines, so it ends in the same refusal as an empty file.
  const std::vector<std::string> lines = text ? SplitLines(*text) : std::vector<std::string>{};
  std::string line = lines.empty() ? std::string() : lines.front();
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.pop_back();
  if (line.empty()) {
    error = "STATION_CREDENTIALS " + path + " holds no user:password or token on its first line";
    return std::nullopt;
  }
  StationCredentials c;
  // The first colon splits, so a password may hold more of them: "ab:c:d" gives user "ab" and
  // password "c:d".
  if (const size_t colon = line.find(':'); colon != std::string::npos) {
    c.user = line.substr(0, colon);
    c.password = line.substr(colon + 1);
  } else {
    c.token = line;
  }
  return c;
}

}  // namespace kolvarn
