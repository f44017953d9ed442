// The live dashboard served over HTTP by libmicrohttpd, on one thread of its
// own that polls every connection with epoll: an idle or slow client holds a
// connection slot and a small fixed buffer, never a thread, and the number of
// slots is fixed, so no client can make the server grow or stop it answering
// the others. Read-only: GET (and HEAD) of the page and of its data, nothing
// else; a request with a body is refused before the body is read. On a
// loopback address only requests for the machine's own name are answered, so
// a web page elsewhere cannot read the log through the operator's browser.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "platform/dashboard.h"

struct MHD_Daemon;
struct MHD_Response;
struct MHD_Connection;

namespace kolvarn::linux_platform {

struct DashboardSettings {
  int port = 0;                        // 0: no dashboard
  std::string address = "127.0.0.1";   // an IPv4 or IPv6 address, or localhost
};

// The bounds every client meets.
struct DashboardLimits {
  unsigned connections = 256;          // open at once; more are closed on accept
  unsigned idle_timeout_s = 10;        // a connection silent this long is closed
  size_t request_bytes = 8 * 1024;     // request line and headers together
  // Connects not yet taken wait here; one beyond it is dropped and retried
  // by the client a second later. As deep as the connections allowed, so
  // that a burst of them never holds up a page while the server's thread is
  // slow to take them (a busy machine).
  unsigned listen_backlog = 256;
};

class HttpDashboard final : public Dashboard {
 public:
  // `page` is the HTML served at "/"; it fetches "data.json" itself.
  HttpDashboard(DashboardSettings settings, std::string page, const DashboardLimits& limits = {});
  ~HttpDashboard() override;
  HttpDashboard(const HttpDashboard&) = delete;
  HttpDashboard& operator=(const HttpDashboard&) = delete;

  // Starts listening; false and why when the address or port cannot be had.
  bool Start(std::string& error);
  void Stop();
  // The port listened on (the one given, or the one the system chose for 0).
  int Port() const { return bound_port_; }

  bool Serving() const override { return daemon_ != nullptr; }
  void Publish(std::shared_ptr<const DashboardView> view) override;

 private:
  friend struct HttpDashboardAccess;
  // The response to one request, queued on the connection; false to drop it.
  bool Serve(MHD_Connection* connection, const char* url, const char* method);
  // The data response of the newest view, built on this thread when first asked.
  MHD_Response* DataResponse();

  DashboardSettings settings_;
  DashboardLimits limits_;
  std::string page_;
  MHD_Daemon* daemon_ = nullptr;
  int bound_port_ = 0;
  // Listening on a loopback address: only requests naming it are answered.
  bool loopback_only_ = false;

  std::mutex mutex_;  // held only to swap or copy the pointer below
  std::shared_ptr<const DashboardView> latest_;

  // The server thread's own: the view last answered for and its response.
  std::shared_ptr<const DashboardView> answered_;
  MHD_Response* data_response_ = nullptr;
  MHD_Response* page_response_ = nullptr;
  MHD_Response* not_found_ = nullptr;
  MHD_Response* forbidden_ = nullptr;
  MHD_Response* no_content_ = nullptr;
  MHD_Response* not_allowed_ = nullptr;
  MHD_Response* too_large_ = nullptr;
  MHD_Response* not_ready_ = nullptr;
};

}  // namespace kolvarn::linux_platform
