#include "platform/livekit/room_url.h"

#include <string>

#include <boost/url/parse.hpp>

namespace nubrel::platform::livekit {
namespace {

bool is_loopback_host(const boost::urls::url_view& url) {
  switch (url.host_type()) {
    case boost::urls::host_type::ipv4: return url.host_ipv4_address().is_loopback();
    case boost::urls::host_type::ipv6: return url.host_ipv6_address().is_loopback();
    case boost::urls::host_type::name: return url.encoded_host() == "localhost";
    default: return false;
  }
}

// Boost 1.81 reads "ws://127.0.0.1.example.com" as host 127.0.0.1, so the parsed authority must
// be the whole text between "//" and the path, query or fragment.
bool authority_is_whole(std::string_view text, const boost::urls::url_view& url) {
  const auto start = text.find("//");
  if (start == std::string_view::npos) return false;
  const auto rest = text.substr(start + 2);
  return rest.substr(0, rest.find_first_of("/?#")) == url.encoded_authority();
}

}  // namespace

Status check_room_url(std::string_view text) {
  auto parsed = boost::urls::parse_uri(text);
  if (!parsed || !parsed->has_authority() || parsed->encoded_host().empty() || parsed->has_userinfo() ||
      !authority_is_whole(text, *parsed))
    return error(errc::room_url_refused);
  if (parsed->scheme_id() == boost::urls::scheme::wss) return {};
  if (parsed->scheme_id() == boost::urls::scheme::ws && is_loopback_host(*parsed)) return {};
  return error(errc::room_url_refused);
}

}  // namespace nubrel::platform::livekit
