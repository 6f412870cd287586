// An HTTP/1.1 client over TLS for the service. Every request has one absolute deadline covering
// name resolution, connection, TLS handshake, sending and the whole answer body. Certificates and
// host names are checked against the system roots (SSL_CERT_FILE is honoured); redirects are
// returned as they are, never followed; bodies are capped.
#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/result.h"

namespace nubrel::platform::http {

inline constexpr std::size_t kDefaultBodyLimit = 16 * 1024 * 1024;

struct HttpRequest {
  std::string method;  // "GET", "POST" ...
  std::string url;     // absolute http:// or https:// URL
  std::vector<std::pair<std::string, std::string>> headers;
  std::optional<std::string> body;
  std::string content_type = "application/json";
  // A longer answer body is not read: `body` stays empty.
  std::size_t body_limit = kDefaultBodyLimit;
};

struct HttpResponse {
  unsigned status = 0;
  // Absent when the body was not wanted, or could not be read in full before the deadline.
  std::optional<std::string> body;
  // The Location header, when the answer has one; redirects are left to the caller.
  std::optional<std::string> location;
};

// Decides from the status whether the body is read at all.
using WantBody = std::function<bool(unsigned status)>;

inline bool always_read_body(unsigned) { return true; }

class HttpClient {
 public:
  explicit HttpClient(std::chrono::steady_clock::duration request_limit);

  // Fails with "api_unavailable" when no answer head arrives in time (bad URL, no connection,
  // TLS or certificate failure, deadline); a body that fails afterwards leaves `body` empty.
  boost::asio::awaitable<Result<HttpResponse>> send(const HttpRequest& request,
                                                    WantBody want_body = always_read_body);

  std::chrono::steady_clock::duration request_limit() const { return request_limit_; }

 private:
  std::chrono::steady_clock::duration request_limit_;
};

}  // namespace nubrel::platform::http
