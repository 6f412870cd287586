#include "platform/livekit/room_url.h"

#include <string>

#include <boost/url/parse.hpp>

namespace nubrel::livekit {
namespace {

bool is_loopback_host(const boost::urls::url_view& url) {
  switch (url.host_type()) {
    case boost::urls::host_type::ipv4:
      // The whole host must be the address: Boost 1.81 also types "127.0.0.1.example.com" ipv4.
      return url.host_ipv4_address().is_loopback() &&
             url.host_ipv4_address().to_string() == url.encoded_host();
    case boost::urls::host_type::ipv6: return url.host_ipv6_address().is_loopback();
    case boost::urls::host_type::name: return url.encoded_host() == "localhost";
    default: return false;
  }
}

}  // namespace

Status check_room_url(std::string_view text) {
  auto parsed = boost::urls::parse_uri(text);
  if (!parsed || !parsed->has_authority() || parsed->encoded_host().empty() || parsed->has_userinfo())
    return error("room_url_refused");
  if (parsed->scheme_id() == boost::urls::scheme::wss) return {};
  if (parsed->scheme_id() == boost::urls::scheme::ws && is_loopback_host(*parsed)) return {};
  return error("room_url_refused");
}

}  // namespace nubrel::livekit
