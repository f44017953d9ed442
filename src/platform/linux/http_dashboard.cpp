/*
 * Serves one HTML page and the newest published data over HTTP. Start turns the configured address
 * into a socket address, builds the fixed responses and starts the server, whose thread then
 * passes each request through Answer to Serve. Publish meets that thread only at latest_, under
 * mutex_; the data response and the view it was built from are touched by the server's thread
 * alone while it runs. Stop therefore ends the thread first and releases the responses afterwards.
 */
#include "platform/linux/http_dashboard.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <pthread.h>
#include <signal.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <string_view>
#include <utility>

namespace kolvarn::linux_platform {
namespace {

// The body is copied, so the caller may change or free it once this returns; the const_cast only
// satisfies the C signature. Null means the response could not be made.
MHD_Response* FixedResponse(std::string_view body, const char* type) {
  MHD_Response* r = MHD_create_response_from_buffer(body.size(), const_cast<char*>(body.data()),
                                                    MHD_RESPMEM_MUST_COPY);
  if (r == nullptr) return nullptr;
  MHD_add_response_header(r, MHD_HTTP_HEADER_CONTENT_TYPE, type);
  // Every answer is of this moment: nothing is to be kept or guessed at.
  MHD_add_response_header(r, MHD_HTTP_HEADER_CACHE_CONTROL, "no-store");
  MHD_add_response_header(r, "X-Content-Type-Options", "nosniff");
  MHD_add_response_header(r, "Referrer-Policy", "no-referrer");
  return r;
}

// A Host header that names this machine's loopback: localhost or a 127.x or
// ::1 literal, with or without a port. A page elsewhere that has its own name
// resolve to 127.0.0.1 (DNS rebinding) sends that name and is refused.
bool LoopbackHost(std::string_view host) {
  // An IPv6 literal has colons of its own, so it is cut at the bracket and not at the first colon:
  // "[::1]:8080" is compared as "[::1]".
  if (host.starts_with("[")) {
    const size_t close = host.find(']');
    return close != std::string_view::npos && host.substr(0, close + 1) == "[::1]";
  }
  // Without a port, find gives npos and substr keeps the whole name.
  host = host.substr(0, host.find(':'));
  if (host == "localhost") return true;
  in_addr v4{};
  const std::string text(host);
  return inet_pton(AF_INET, text.c_str(), &v4) == 1 && (ntohl(v4.s_addr) >> 24) == 127;
}

// Gives up this object's hold only; a connection still sending the response has its own. The null
// left behind makes a second Stop harmless and tells DataResponse that it has nothing to reuse.
void Destroy(MHD_Response*& r) {
  if (r != nullptr) MHD_destroy_response(r);
  r = nullptr;
}

}  // namespace

// libmicrohttpd calls a plain function with an opaque pointer, which Start sets to the dashboard.
// The struct stands outside the unnamed namespace because the header names it as a friend, and
// that gives it access to the private Serve.
struct HttpDashboardAccess {
  static MHD_Result Answer(void* self, MHD_Connection* connection, const char* url, const char* method,
                           const char* version, const char* upload_data, size_t* upload_data_size,
                           void** state) {
    (void)version;
    (void)upload_data;
    (void)state;
    // Answered on the first call, before any body is read: one that still
    // comes is dropped with the connection.
    if (*upload_data_size != 0) return MHD_NO;
    return static_cast<HttpDashboard*>(self)->Serve(connection, url, method) ? MHD_YES : MHD_NO;
  }
};

HttpDashboard::HttpDashboard(DashboardSettings settings, std::string page, const DashboardLimits& limits)
    : settings_(std::move(settings)), limits_(limits), page_(std::move(page)) {}

HttpDashboard::~HttpDashboard() { Stop(); }

// A second call while the server runs changes nothing and reports success. The address is parsed
// before anything is allocated, so a bad one can return at once; a later failure has to go through
// Stop.
bool HttpDashboard::Start(std::string& error) {
  if (daemon_ != nullptr) return true;
  const std::string where = settings_.address + " port " + std::to_string(settings_.port);
  sockaddr_in v4{};
  sockaddr_in6 v6{};
  const sockaddr* address = nullptr;
  unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL;
  // No name is looked up: localhost is mapped to the IPv4 loopback here, and other names fail both
  // parses below.
  const std::string name = settings_.address == "localhost" ? std::string("127.0.0.1") : settings_.address;
  if (inet_pton(AF_INET, name.c_str(), &v4.sin_addr) == 1) {
    v4.sin_family = AF_INET;
    v4.sin_port = htons(static_cast<uint16_t>(settings_.port));
    address = reinterpret_cast<const sockaddr*>(&v4);
    loopback_only_ = (ntohl(v4.sin_addr.s_addr) >> 24) == 127;
  } else if (inet_pton(AF_INET6, name.c_str(), &v6.sin6_addr) == 1) {
    v6.sin6_family = AF_INET6;
    v6.sin6_port = htons(static_cast<uint16_t>(settings_.port));
    address = reinterpret_cast<const sockaddr*>(&v6);
    flags |= MHD_USE_IPv6;
    loopback_only_ = IN6_IS_ADDR_LOOPBACK(&v6.sin6_addr);
  } else {
    error = "dashboard: " + settings_.address + " is not an IP address";
    return false;
  }

  page_response_ = FixedResponse(page_, "text/html; charset=utf-8");
  not_found_ = FixedResponse("Not found\n", "text/plain; charset=utf-8");
  forbidden_ = FixedResponse("Served to this machine's own addresses only\n", "text/plain; charset=utf-8");
  no_content_ = FixedResponse("", "image/x-icon");
  not_allowed_ = FixedResponse("Only GET is served here\n", "text/plain; charset=utf-8");
  too_large_ = FixedResponse("No request body is accepted\n", "text/plain; charset=utf-8");
  not_ready_ = FixedResponse("The logger is still starting\n", "text/plain; charset=utf-8");
  if (not_ready_ != nullptr) MHD_add_response_header(not_ready_, MHD_HTTP_HEADER_RETRY_AFTER, "2");
  if (not_allowed_ != nullptr) MHD_add_response_header(not_allowed_, MHD_HTTP_HEADER_ALLOW, "GET, HEAD");

  // The server's thread takes no signal: they are the main thread's, whose
  // waits they are meant to end.
  sigset_t all;
  sigset_t old;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &old);
  // The new thread inherits the signal mask of the one that creates it, so the mask is filled just
  // before this call and put back just after. The options are variadic: each value is cast to the
  // exact type the library reads, and a wrong width would garble those that follow.
  daemon_ = MHD_start_daemon(
      flags, static_cast<uint16_t>(settings_.port), nullptr, nullptr, &HttpDashboardAccess::Answer, this,
      MHD_OPTION_SOCK_ADDR, address,
      MHD_OPTION_CONNECTION_LIMIT, static_cast<unsigned>(limits_.connections),
      MHD_OPTION_CONNECTION_TIMEOUT, static_cast<unsigned>(limits_.idle_timeout_s),
      MHD_OPTION_CONNECTION_MEMORY_LIMIT, static_cast<size_t>(limits_.request_bytes),
      MHD_OPTION_LISTEN_BACKLOG_SIZE, static_cast<unsigned>(limits_.listen_backlog),
      MHD_OPTION_END);
  // Kept at once, before later calls can change errno.
  const int start_errno = errno;
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  if (daemon_ == nullptr) {
    error = "dashboard: cannot listen on " + where + ": " + std::strerror(start_errno);
    // Releases the responses built above; with no daemon, nothing else is undone.
    Stop();
    return false;
  }
  const MHD_DaemonInfo* info = MHD_get_daemon_info(daemon_, MHD_DAEMON_INFO_BIND_PORT);
  // With port 0 the system picks a free one, and only the daemon can tell which.
  bound_port_ = info != nullptr ? info->port : settings_.port;
  return true;
}

// Stopping the daemon waits for its thread to end, so no request can be using the responses
// destroyed below. latest_ is kept, so a later Start can serve the last view again.
void HttpDashboard::Stop() {
  if (daemon_ != nullptr) MHD_stop_daemon(daemon_);
  daemon_ = nullptr;
  Destroy(data_response_);
  Destroy(page_response_);
  Destroy(not_found_);
  Destroy(forbidden_);
  Destroy(no_content_);
  Destroy(not_allowed_);
  Destroy(too_large_);
  Destroy(not_ready_);
  answered_.reset();
}

void HttpDashboard::Publish(std::shared_ptr<const DashboardView> view) {
  // The view replaced is released outside the lock: should it be the last
  // hold on it, its freeing keeps nobody waiting.
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    latest_.swap(view);
  }
}

// Builds the response once per view and reuses it for later requests. Views are told apart by
// pointer, which works because answered_ keeps the old one alive, so a new view cannot turn up at
// the same address. Null when nothing is published yet or memory ran out; data_response_ is then
// null too, and the next request tries again.
MHD_Response* HttpDashboard::DataResponse() {
  std::shared_ptr<const DashboardView> view;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    view = latest_;
  }
  if (view == nullptr) return nullptr;
  if (view != answered_ || data_response_ == nullptr) {
    // Connections still sending the older data keep their own hold on it.
    Destroy(data_response_);
    // An exception must not escape through the C library that called Answer.
    try {
      data_response_ = FixedResponse(view->DataJson(), "application/json");
    } catch (const std::exception&) {  // out of memory: no data this time
      return nullptr;
    }
    answered_ = std::move(view);
  }
  return data_response_;
}

// The checks run in order, so a POST with a body is told that its method is wrong, not that its
// body is too large.
bool HttpDashboard::Serve(MHD_Connection* connection, const char* url, const char* method) {
  const std::string_view m = method;
  if (m != MHD_HTTP_METHOD_GET && m != MHD_HTTP_METHOD_HEAD) {
    return MHD_queue_response(connection, MHD_HTTP_METHOD_NOT_ALLOWED, not_allowed_) == MHD_YES;
  }
  const char* length = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH);
  // A body shows in the headers alone: any Transfer-Encoding, or a Content-Length other than
  // exactly "0".
  const bool body = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_TRANSFER_ENCODING) !=
                        nullptr ||
                    (length != nullptr && std::string_view(length) != "0");
  if (body) return MHD_queue_response(connection, MHD_HTTP_CONTENT_TOO_LARGE, too_large_) == MHD_YES;
  const char* host = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_HOST);
  // A request without a Host header passes; one sent by a browser carries it.
  if (loopback_only_ && host != nullptr && !LoopbackHost(host)) {
    return MHD_queue_response(connection, MHD_HTTP_FORBIDDEN, forbidden_) == MHD_YES;
  }
  const std::string_view path = url;
  MHD_Response* response = nullptr;
  unsigned status = MHD_HTTP_OK;
  if (path == "/" || path == "/index.html") {
    response = page_response_;
  } else if (path == "/data.json") {
    response = DataResponse();
    if (response == nullptr) {
      response = not_ready_;
      status = MHD_HTTP_SERVICE_UNAVAILABLE;
    }
  } else if (path == "/favicon.ico") {
    // Browsers ask for it unbidden; nothing to show is no error.
    response = no_content_;
    status = MHD_HTTP_NO_CONTENT;
  } else {
    response = not_found_;
    status = MHD_HTTP_NOT_FOUND;
  }
  if (response == nullptr) return false;  // out of memory: the connection is dropped
  return MHD_queue_response(connection, status, response) == MHD_YES;
}

}  // namespace kolvarn::linux_platform
