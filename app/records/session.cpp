#include "app/records/session.h"

namespace nubrel {

const JsonRecordTable<Session>& json_record_table(JsonTag<Session>) {
  static const JsonRecordTable<Session> table(
      "Session", Session{},
      {json_required("access_token", &Session::access_token),
       json_required("refresh_token", &Session::refresh_token), json_field("expires_at", &Session::expires_at)});
  return table;
}

std::optional<Session> parse_session_text(std::string_view text) {
  auto value = parse_json_text(text);
  if (!value.ok() || !value->is_object()) return std::nullopt;
  auto session = from_json_value<Session>(*value);
  if (!session.ok()) return std::nullopt;
  return *session;
}

}  // namespace nubrel
