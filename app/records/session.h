// The signed-in session as the credential store keeps it: one JSON object.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/json_record.h"

namespace nubrel {

struct Session {
  std::string access_token;
  std::string refresh_token;
  std::optional<std::int64_t> expires_at;
  friend bool operator==(const Session&, const Session&) = default;
};

const JsonRecordTable<Session>& json_record_table(JsonTag<Session>);

// Nothing when the text is not such an object.
std::optional<Session> parse_session_text(std::string_view text);

}  // namespace nubrel
