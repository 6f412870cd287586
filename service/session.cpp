#include "service/session.h"

#include <limits>

#include "base/json_writer.h"

namespace nubrel::service {

std::string session_json(const Session& session) {
  std::string out = "{\"access_token\":";
  append_json_string(out, session.access_token);
  out += ",\"refresh_token\":";
  append_json_string(out, session.refresh_token);
  out += ",\"expires_at\":";
  out += session.expires_at ? std::to_string(*session.expires_at) : "null";
  out += '}';
  return out;
}

Result<Session> read_session(std::string_view text) {
  const auto invalid = [] { return error(errc::invalid_session); };
  auto parsed = parse_json_text_noting_repeats(text);
  if (!parsed.ok() || !parsed->repeated_keys.empty() || !parsed->value.is_object()) return invalid();
  const Json& json = parsed->value;

  const auto access = json.find("access_token");
  const auto refresh = json.find("refresh_token");
  if (access == json.end() || !access->is_string()) return invalid();
  if (refresh == json.end() || !refresh->is_string()) return invalid();
  Session session{access->get<std::string>(), refresh->get<std::string>(), std::nullopt};

  const auto expires = json.find("expires_at");
  if (expires != json.end() && !expires->is_null()) {
    if (expires->is_number_integer() && !expires->is_number_unsigned()) {
      session.expires_at = expires->get<std::int64_t>();
    } else if (expires->is_number_unsigned() &&
               expires->get<std::uint64_t>() <=
                   static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      session.expires_at = static_cast<std::int64_t>(expires->get<std::uint64_t>());
    } else {
      return invalid();
    }
  }
  return session;
}

}  // namespace nubrel::service
