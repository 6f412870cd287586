// Where a URL sends a request: scheme, host, port and the request target.
#pragma once

#include <string>
#include <string_view>

#include "base/result.h"

namespace nubrel::platform::http {

struct HttpTarget {
  bool tls = true;
  std::string host;         // name or address, without brackets
  std::string port;         // digits
  std::string host_header;  // as the Host header carries it
  std::string resource;     // path and query, at least "/"
};

// Only absolute http and https URLs with a host and no user information; else "api_unavailable".
Result<HttpTarget> parse_http_target(std::string_view url);

}  // namespace nubrel::platform::http
