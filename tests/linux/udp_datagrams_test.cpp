/*
 * Sends datagrams through real loopback sockets and checks that each listening destination gets
 * the payload unchanged, then checks which destination texts are accepted. A Listener binds a
 * port, the sender is given that port as text, and Next takes one datagram back off the socket.
 */
#include "platform/linux/udp_datagrams.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace kolvarn::linux_platform {
namespace {

// A UDP socket on a free loopback port.
class Listener {
 public:
  Listener() {
    fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof at;
    // The zeroed address asks for port 0, so the kernel picks a free one and getsockname reports
    // it; if either call fails port_ stays 0, which the test asserts against.
    if (bind(fd_, reinterpret_cast<sockaddr*>(&at), size) == 0 &&
        getsockname(fd_, reinterpret_cast<sockaddr*>(&at), &size) == 0) {
      port_ = ntohs(at.sin_port);
    }
  }
  ~Listener() { close(fd_); }
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;
  uint16_t port() const { return port_; }
  // The next datagram, or "" when none comes within a second.
  std::string Next() {
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, 1000) != 1) return {};
    // 65536 bytes exceed the largest UDP payload, so recv cannot cut a datagram short unnoticed.
    std::string buffer(65536, '\0');
    const ssize_t n = recv(fd_, buffer.data(), buffer.size(), 0);
    buffer.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return buffer;
  }

 private:
  int fd_ = -1;
  uint16_t port_ = 0;
};

TEST(UdpDatagrams, EachDatagramGoesWholeToEveryDestination) {
  Listener a;
  Listener b;
  ASSERT_NE(a.port(), 0);
  ASSERT_NE(b.port(), 0);
  std::string error;
  // A destination no one listens on loses its copy only.
  UdpDatagrams out({"127.0.0.1:" + std::to_string(a.port()), "127.0.0.1:9", "127.0.0.1:" + std::to_string(b.port())},
                   error);
  EXPECT_EQ(error, "");
  const std::string big(8000, 'x');
  // Both listeners are read before the next send, so a split or merged datagram shows as a
  // mismatch.
  for (const std::string& payload : {std::string("<a>first</a>"), big}) {
    out.Send(payload);
    EXPECT_EQ(a.Next(), payload);
    EXPECT_EQ(b.Next(), payload);
  }
}

TEST(UdpDatagrams, DestinationsAreNumericAddressesWithTheDefaultPort) {
  struct Case {
    const char* text;
    bool ok;
    const char* address;
    uint16_t port;
  };
  // A missing port takes the default; a host name, port 0, characters after the port and an IPv6
  // address are refused.
  const Case cases[] = {
      {"192.168.1.255", true, "192.168.1.255", kDefaultBroadcastPort},
      {"127.0.0.1:2237", true, "127.0.0.1", 2237},
      {"localhost", false, "", 0},
      {"127.0.0.1:0", false, "", 0},
      {"127.0.0.1:1x", false, "", 0},
      {"::1", false, "", 0},
  };
  for (const Case& c : cases) {
    const std::optional<sockaddr_in> to = ParseUdpDestination(c.text);
    ASSERT_EQ(to.has_value(), c.ok) << c.text;
    if (!to) continue;
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &to->sin_addr, text, sizeof text);
    EXPECT_STREQ(text, c.address);
    EXPECT_EQ(ntohs(to->sin_port), c.port);
  }
}

}  // namespace
}  // namespace kolvarn::linux_platform
