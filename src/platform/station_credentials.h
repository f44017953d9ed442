// The credentials file a station PC logs in to its servers with: read by the
// link when it starts and by the start check, with the same refusals.
#pragma once

#include <optional>
#include <string>

namespace kolvarn {

// Who the servers are told we are: a user and password, or a token.
struct StationCredentials {
  std::string user;
  std::string password;
  std::string token;
};
// Reads the credentials file: the first line "user:password", or a token
// alone. Refused (nullopt and why) when the file can be read by anyone but
// its owner, or holds nothing.
std::optional<StationCredentials> ReadStationCredentials(const std::string& path, std::string& error);

}  // namespace kolvarn
