// An HTTP/1.1 client over TLS for the service. Every request has one absolute deadline covering
// name resolution, connection, TLS handshake, sending and the whole answer body; a long download
// sets its own pace instead. Certificates and host names are checked against the system roots
// (SSL_CERT_FILE is honoured); redirects are returned as they are, never followed; bodies are capped.
#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <cstddef>
#include <cstdint>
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
  // In place of the client's deadline: the whole request may take up to `whole` (no limit at
  // `duration::max()`), and fails with "timeout" as soon as no byte has moved for `stall`, before
  // the answer head or after it.
  struct Pace {
    std::chrono::steady_clock::duration stall;
    std::chrono::steady_clock::duration whole;
  };
  std::optional<Pace> pace;
  // Told, as the answer body arrives, of the bytes read so far and of the length the answer
  // announced; on the calling task.
  std::function<void(std::uint64_t received, std::optional<std::uint64_t> announced)> on_body_progress;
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

// A 2xx status.
inline bool is_success(unsigned status) { return status >= 200 && status <= 299; }

class HttpClient {
 public:
  explicit HttpClient(std::chrono::steady_clock::duration request_limit);

  // Fails with "api_unavailable" when no answer head arrives in time (bad URL, no connection,
  // TLS or certificate failure, deadline), or with "timeout" when the request's pace stalls; a
  // body that fails afterwards in any other way leaves `body` empty.
  boost::asio::awaitable<Result<HttpResponse>> send(const HttpRequest& request,
                                                    WantBody want_body = always_read_body);

  std::chrono::steady_clock::duration request_limit() const { return request_limit_; }

 private:
  std::chrono::steady_clock::duration request_limit_;
};

}  // namespace nubrel::platform::http
