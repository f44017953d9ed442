// Datagrams over UDP from one non-blocking socket, to IPv4 addresses given as
// numbers (no name is looked up: a resolver can hang for seconds). The socket
// may broadcast, so a subnet's broadcast address works as a destination.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <netinet/in.h>

#include "platform/datagrams.h"

namespace kolvarn::linux_platform {

inline constexpr uint16_t kDefaultBroadcastPort = 12060;

// "192.168.1.255:12060" or "127.0.0.1" (the default port); nothing for
// anything else.
std::optional<sockaddr_in> ParseUdpDestination(std::string_view text);

class UdpDatagrams final : public Datagrams {
 public:
  // Destinations as ParseUdpDestination reads them. `error` says why no
  // socket could be opened (nothing is sent then).
  UdpDatagrams(const std::vector<std::string>& destinations, std::string& error);
  ~UdpDatagrams() override;
  UdpDatagrams(const UdpDatagrams&) = delete;
  UdpDatagrams& operator=(const UdpDatagrams&) = delete;

  void Send(std::string_view payload) override;

 private:
  int fd_ = -1;
  std::vector<sockaddr_in> to_;
};

}  // namespace kolvarn::linux_platform
