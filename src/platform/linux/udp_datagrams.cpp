/*
 * Parses the destination texts once, at construction, then sends each payload to the resulting
 * addresses from one socket. The constructor fills to_ before it opens the socket. A failed open
 * leaves fd_ negative, which both Send and the destructor test, so the object can still be used
 * and simply sends nothing.
 */
#include "platform/linux/udp_datagrams.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kolvarn::linux_platform {

std::optional<sockaddr_in> ParseUdpDestination(std::string_view text) {
  std::string host(text);
  uint16_t port = kDefaultBroadcastPort;
  if (const size_t colon = host.find(':'); colon != std::string::npos) {
    const std::string digits = host.substr(colon + 1);
    host.resize(colon);
    // At most five digits keep n at 99999 or below, so it cannot overflow before the range test:
    // "70000" gets that far and is refused there.
    if (digits.empty() || digits.size() > 5) return std::nullopt;
    unsigned n = 0;
    for (char c : digits) {
      if (c < '0' || c > '9') return std::nullopt;
      n = n * 10 + static_cast<unsigned>(c - '0');
    }
    if (n == 0 || n > 65535) return std::nullopt;
    port = static_cast<uint16_t>(n);
  }
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  if (inet_pton(AF_INET, host.c_str(), &to.sin_addr) != 1) return std::nullopt;
  return to;
}

UdpDatagrams::UdpDatagrams(const std::vector<std::string>& destinations, std::string& error) {
  for (const std::string& d : destinations) {
    if (const std::optional<sockaddr_in> to = ParseUdpDestination(d)) to_.push_back(*to);
  }
  fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd_ < 0) {
    error = std::string("UDP broadcasts: no socket: ") + std::strerror(errno);
    return;
  }
  const int yes = 1;
  // Linux refuses a datagram to a broadcast address without this option. If setting it fails, fd_
  // stays open and Send still tries each destination.
  if (setsockopt(fd_, SOL_SOCKET, SO_BROADCAST, &yes, sizeof yes) != 0) {
    error = std::string("UDP broadcasts: cannot broadcast: ") + std::strerror(errno);
  }
}

UdpDatagrams::~UdpDatagrams() {
  if (fd_ >= 0) close(fd_);
}

void UdpDatagrams::Send(std::string_view payload) {
  if (fd_ < 0) return;
  for (const sockaddr_in& to : to_) {
    // A full buffer (EAGAIN), an unreachable network or a refused port loses
    // this datagram only.
    (void)sendto(fd_, payload.data(), payload.size(), MSG_DONTWAIT | MSG_NOSIGNAL,
                 reinterpret_cast<const sockaddr*>(&to), sizeof to);
  }
}

}  // namespace kolvarn::linux_platform
