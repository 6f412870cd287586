#include "platform/http/http_target.h"

#include <boost/url/parse.hpp>
#include <boost/url/url_view.hpp>

namespace nubrel::platform::http {

Result<HttpTarget> parse_http_target(std::string_view url) {
  auto parsed = boost::urls::parse_absolute_uri(url);
  if (!parsed) return error(errc::api_unavailable);
  const boost::urls::url_view& view = *parsed;
  HttpTarget target;
  if (view.scheme() == "https") {
    target.tls = true;
  } else if (view.scheme() == "http") {
    target.tls = false;
  } else {
    return error(errc::api_unavailable);
  }
  if (view.has_userinfo() || view.encoded_host().empty()) return error(errc::api_unavailable);
  target.host = view.host_address();
  target.port = view.has_port() ? std::string(view.port()) : (target.tls ? "443" : "80");
  if (target.port.empty()) return error(errc::api_unavailable);
  target.host_header = view.encoded_host_and_port();
  target.resource = view.encoded_target();
  if (target.resource.empty()) target.resource.push_back('/');
  return target;
}

}  // namespace nubrel::platform::http
