/*
 * Runs a real HttpDashboard on loopback in the same process as its clients, so a test can watch
 * both the answers and what the server does inside. Serve starts one on a free port, and
 * Served::View wraps a JSON string in a CountedView that a test hands over with Publish. When a
 * fetch makes the server call DataJson, the view reports into the counters kept in Served, which
 * the test reads afterwards. The tests cover request handling, building on demand, failed starts,
 * and load from connections that never finish a request.
 */
#include "platform/linux/http_dashboard.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "local_socket.h"

namespace kolvarn::linux_platform {
namespace {

using Clock = std::chrono::steady_clock;

// Reports each build through references, so a count outlives the view that made it and adds up
// over the views of one Served. The constructor notes the thread it runs on, here the test's own.
// DataJson compares against that, so a build on the server's thread sets the flag. The counters
// are atomic because two threads touch them.
class CountedView final : public DashboardView {
 public:
  CountedView(std::string json, std::atomic<int>& builds, std::atomic<bool>& off_caller_thread)
      : json_(std::move(json)), builds_(builds), off_caller_thread_(off_caller_thread),
        caller_(std::this_thread::get_id()) {}
  std::string DataJson() const override {
    ++builds_;
    if (std::this_thread::get_id() != caller_) off_caller_thread_ = true;
    return json_;
  }

 private:
  std::string json_;
  std::atomic<int>& builds_;
  std::atomic<bool>& off_caller_thread_;
  std::thread::id caller_;
};

// With no line end in the answer, find gives npos and the whole text comes back, so a failed
// comparison shows what arrived.
std::string StatusLine(const std::string& answer) { return answer.substr(0, answer.find("\r\n")); }
// The first blank line ends the headers, and the 4 skips its two CRLF pairs. An answer without one
// gives an empty string.
std::string Body(const std::string& answer) {
  const size_t at = answer.find("\r\n\r\n");
  return at == std::string::npos ? std::string() : answer.substr(at + 4);
}


// Resident memory of this process in kB, server and test clients together. Reads the file word by
// word until the VmRSS: label, whose next word is the number; -1 when the label is not found.
long RssKb() {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == "VmRSS:") {
      long kb = 0;
      status >> kb;
      return kb;
    }
  }
  return -1;
}

// The counters stand before the server on purpose: members are destroyed in reverse order, so the
// server goes first, while the counters its views refer to still exist. The atomics also make the
// struct immovable, hence the unique_ptr from Serve.
struct Served {
  std::atomic<int> builds{0};
  std::atomic<bool> off_caller_thread{false};
  std::unique_ptr<HttpDashboard> server;
  std::shared_ptr<const DashboardView> View(std::string json) {
    return std::make_shared<CountedView>(std::move(json), builds, off_caller_thread);
  }
};

// Port 0 lets the kernel pick a free port, so tests do not collide; callers must ask Port() for
// the real one. The checks are EXPECT because gtest's ASSERT returns without a value and cannot be
// used in a function that returns one.
std::unique_ptr<Served> Serve(DashboardLimits limits = {}) {
  auto s = std::make_unique<Served>();
  s->server = std::make_unique<HttpDashboard>(DashboardSettings{0, "127.0.0.1"}, "<html>the page</html>", limits);
  std::string error;
  EXPECT_TRUE(s->server->Start(error)) << error;
  EXPECT_TRUE(s->server->Serving());
  EXPECT_GT(s->server->Port(), 0);
  return s;
}

TEST(HttpDashboard, ServesThePageAndTheDataByGetOnly) {
  const auto s = Serve();
  const int port = s->server->Port();
  EXPECT_EQ(StatusLine(HttpGet(port, "/data.json")), "HTTP/1.1 503 Service Unavailable") << "no view yet";
  s->server->Publish(s->View(R"({"qsos":[1]})"));

  struct Case {
    std::string request;
    std::string status;
    std::string in_answer;
  };
  // Stops before the blank line that ends the headers, so a case can append further headers, as
  // the POST does with Content-Length, and must then add the closing CRLF itself.
  const std::string end = " HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n";
  const Case cases[] = {
      {"GET /" + end + "\r\n", "HTTP/1.1 200 OK", "<html>the page</html>"},
      {"GET /?refresh=1" + end + "\r\n", "HTTP/1.1 200 OK", "Content-Type: text/html; charset=utf-8"},
      {"GET /data.json" + end + "\r\n", "HTTP/1.1 200 OK", "\r\n\r\n{\"qsos\":[1]}"},
      {"GET /data.json" + end + "\r\n", "HTTP/1.1 200 OK", "Cache-Control: no-store"},
      {"HEAD /data.json" + end + "\r\n", "HTTP/1.1 200 OK", "Content-Type: application/json"},
      {"POST /data.json" + end + "Content-Length: 2\r\n\r\n{}", "HTTP/1.1 405 Method Not Allowed", "Allow: GET, HEAD"},
      {"DELETE /" + end + "\r\n", "HTTP/1.1 405 Method Not Allowed", ""},
      {"GET /" + end + "Content-Length: 5\r\n\r\nhello", "HTTP/1.1 413 Content Too Large", ""},
      {"GET /" + end + "Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n", "HTTP/1.1 413 Content Too Large", ""},
      {"GET /../../etc/passwd" + end + "\r\n", "HTTP/1.1 404 Not Found", ""},
      {"GET /data.json/../kolvarn.cfg" + end + "\r\n", "HTTP/1.1 404 Not Found", ""},
      {"GET /DL1ABC.log" + end + "\r\n", "HTTP/1.1 404 Not Found", ""},
      {"GET /favicon.ico" + end + "\r\n", "HTTP/1.1 204 No Content", ""},
      // A page of another site whose name was made to point here.
      {"GET /data.json HTTP/1.1\r\nHost: evil.example:8073\r\n\r\n", "HTTP/1.1 403 Forbidden", ""},
      {"GET /data.json HTTP/1.1\r\nHost: localhost.evil.example\r\n\r\n", "HTTP/1.1 403 Forbidden", ""},
      {"GET /data.json HTTP/1.1\r\nHost: 127.0.0.1:8073\r\n\r\n", "HTTP/1.1 200 OK", "{\"qsos\":[1]}"},
      {"GET /data.json HTTP/1.1\r\nHost: localhost\r\n\r\n", "HTTP/1.1 200 OK", "{\"qsos\":[1]}"},
      {"GET /data.json HTTP/1.0\r\n\r\n", "HTTP/1.1 200 OK", "{\"qsos\":[1]}"},
      {"GET /" + end + "X-Big: " + std::string(20000, 'a') + "\r\n\r\n", "HTTP/1.1 431", ""},
      {"GET /" + std::string(20000, 'a') + end + "\r\n", "HTTP/1.1 414", ""},
  };
  for (const Case& c : cases) {
    const std::string answer = HttpExchange(port, c.request);
    // Compared as a prefix: "HTTP/1.1 431" is 12 characters, so only those are checked and the
    // wording after the code is left open.
    EXPECT_EQ(StatusLine(answer).substr(0, c.status.size()), c.status) << c.request.substr(0, 80);
    EXPECT_NE(answer.find(c.in_answer), std::string::npos) << c.request.substr(0, 80) << "\n" << answer;
  }
  EXPECT_EQ(Body(HttpExchange(port, "HEAD / HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n")), "") << "HEAD has no body";
}

// The JSON is built on the server's thread, once per view however often it is
// fetched, and a new view is served from the next request on.
TEST(HttpDashboard, BuildsEachViewOnceOnItsOwnThread) {
  const auto s = Serve();
  const int port = s->server->Port();
  s->server->Publish(s->View(R"({"n":1})"));
  EXPECT_EQ(s->builds, 0) << "nothing is built before a browser asks";
  // Three fetches of one view: the count checked next must be 1, not 3.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Body(HttpGet(port, "/data.json")), R"({"n":1})");
  EXPECT_EQ(s->builds, 1);
  EXPECT_TRUE(s->off_caller_thread);
  // Replaced by the next Publish with no fetch in between, so the count goes from 1 to 2 and not
  // to 3.
  s->server->Publish(s->View(R"({"n":2})"));
  s->server->Publish(s->View(R"({"n":3})"));
  EXPECT_EQ(Body(HttpGet(port, "/data.json")), R"({"n":3})");
  EXPECT_EQ(s->builds, 2) << "a view replaced before anyone asked is never built";
}

TEST(HttpDashboard, TellsWhyItCannotListen) {
  // Must stay alive through the loop: it holds the port that the first case tries to take.
  const auto first = Serve();
  struct Case {
    DashboardSettings settings;
    std::string error;
  };
  const Case cases[] = {
      {{first->server->Port(), "127.0.0.1"}, "cannot listen on 127.0.0.1 port " + std::to_string(first->server->Port())},
      {{8073, "shack-pc"}, "shack-pc is not an IP address"},
      // 192.0.2.0/24 is for documentation: no machine has it.
      {{8073, "192.0.2.7"}, "cannot listen on 192.0.2.7 port 8073"},
  };
  for (const Case& c : cases) {
    HttpDashboard second(c.settings, "page");
    std::string error;
    EXPECT_FALSE(second.Start(error)) << c.settings.address;
    EXPECT_FALSE(second.Serving());
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

// Idle connections, a client that sends its headers a little at a time and
// half-sent requests each take a connection slot and a small fixed buffer,
// never a thread: the page still answers at once, handing over a view never
// waits, memory stays within the bound, and the idle ones are closed after
// the timeout. Everything before the timeout happens well within it, so no
// slot has been freed by a timeout when the page is fetched.
TEST(HttpDashboard, HostileClientsNeitherBlockItNorGrowIt) {
  DashboardLimits limits;
  // The test opens 200 idle, 30 half-sent and 1 slow connection, 231 in all, which leaves 25 slots
  // for the page fetches.
  limits.connections = 256;
  limits.idle_timeout_s = 10;  // long enough for a loaded machine to set everything up
  limits.request_bytes = 4096;
  const auto s = Serve(limits);
  const int port = s->server->Port();
  s->server->Publish(s->View(std::string(200000, ' ') + "{}"));
  // Fetching the large view before the baseline is read puts the memory for its 200000 bytes into
  // rss_before, not into the growth measured later.
  ASSERT_EQ(StatusLine(HttpGet(port, "/data.json")), "HTTP/1.1 200 OK");
  const long rss_before = RssKb();
  const auto start = Clock::now();

  std::vector<int> idle;
  for (int i = 0; i < 200; ++i) {
    const int fd = ConnectToLoopback(port);
    ASSERT_GE(fd, 0);
    idle.push_back(fd);
  }
  std::vector<int> half_sent;  // each almost a full request buffer, never finished
  for (int i = 0; i < 30; ++i) {
    const int fd = ConnectToLoopback(port);
    ASSERT_GE(fd, 0);
    // 23 bytes of request line and header name plus 3500 of padding make 3523, below the 4096
    // allowed, so the server has to keep them and wait for more.
    SendAll(fd, "GET / HTTP/1.1\r\nX-Pad: " + std::string(3500, 'p'));
    half_sent.push_back(fd);
  }
  std::atomic<bool> slowloris_cut{false};
  // Sends 33 bytes, then lines of 97 or 98. The total passes 4096 at about the 42nd line, some two
  // seconds in at 50 ms a line; all 60 would take about three, still well inside the idle timeout.
  // Any readable event, an answer or a close, counts as being cut off.
  std::thread slowloris([&] {
    const int fd = ConnectToLoopback(port);
    SendAll(fd, "GET / HTTP/1.1\r\nHost: localhost\r\n");
    for (int i = 0; i < 60; ++i) {
      SendAll(fd, "X-" + std::to_string(i) + ": " + std::string(90, 's') + "\r\n");
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, 50) > 0) {
        slowloris_cut = true;
        break;
      }
    }
    close(fd);
  });

  long worst_answer_ms = 0;
  long worst_publish_us = 0;
  // Only EXPECT inside this loop: an ASSERT would return while slowloris is still joinable, and
  // destroying a joinable std::thread terminates the process.
  for (int i = 0; i < 20; ++i) {
    const auto t0 = Clock::now();
    s->server->Publish(s->View("{\"n\":" + std::to_string(i) + "}"));
    worst_publish_us = std::max<long>(
        worst_publish_us, std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - t0).count());
    const auto t1 = Clock::now();
    const std::string answer = HttpGet(port, "/data.json");
    worst_answer_ms = std::max<long>(
        worst_answer_ms, std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t1).count());
    EXPECT_EQ(Body(answer), "{\"n\":" + std::to_string(i) + "}");
  }
  // Memory and time are both taken before the join, while the idle and half-sent sockets are still
  // open, and so that waiting for the slow client does not count.
  const long rss_grew_kb = RssKb() - rss_before;
  const auto took = Clock::now() - start;
  slowloris.join();
  // Guards the checks below: past the timeout the server may already have freed slots, and good
  // figures would prove nothing.
  ASSERT_LT(took, std::chrono::seconds(limits.idle_timeout_s)) << "too slow to show anything: " << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
  EXPECT_LT(worst_answer_ms, 500) << "the page answers beside 231 hostile connections";
  EXPECT_LT(worst_publish_us, 5000) << "handing over a view never waits for the server";
  // 231 request buffers of 4096 bytes come to 924 kB, so 8 MB leaves ample room for allocator
  // noise.
  EXPECT_LT(rss_grew_kb, 8 * 1024) << "RSS grew by " << rss_grew_kb << " kB";

  EXPECT_TRUE(slowloris_cut) << "headers beyond the request buffer end the connection";
  // The idle ones are closed once silent for the timeout, counted from when
  // the server took them: on a loaded machine some wait in the accept queue.
  int idle_closed = 0;
  // One deadline for all 200 sockets together, not one each, so the wait ends after about 20
  // seconds even if none is closed.
  const auto deadline = Clock::now() + std::chrono::seconds(limits.idle_timeout_s + 10);
  for (const int fd : idle) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd p{fd, POLLIN, 0};
    char c;
    // Once the deadline has passed the wait is 0, which still notices a socket closed earlier.
    // recv gives 0 for an orderly close and -1 for a reset; a socket that delivers a byte is not
    // counted as closed.
    if (poll(&p, 1, static_cast<int>(std::max<long>(left, 0))) > 0 && recv(fd, &c, 1, 0) <= 0) ++idle_closed;
  }
  EXPECT_EQ(idle_closed, 200);
  EXPECT_EQ(StatusLine(HttpGet(port, "/")), "HTTP/1.1 200 OK");
  for (const int fd : idle) close(fd);
  for (const int fd : half_sent) close(fd);
}

}  // namespace
}  // namespace kolvarn::linux_platform
