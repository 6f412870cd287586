// The signed-in session and its JSON text, as the credential store keeps it and the service
// sends it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/json.h"
#include "base/result.h"

namespace nubrel::service {

struct Session {
  std::string access_token;
  std::string refresh_token;
  std::optional<std::int64_t> expires_at;  // seconds since 1970-01-01 UTC
  friend bool operator==(const Session&, const Session&) = default;
};

// One compact object: "access_token", "refresh_token", "expires_at" (null when absent).
std::string session_json(const Session& session);

// Both tokens required as strings; "expires_at" missing, null or a 64-bit integer; other members
// skipped; a member given twice, or invalid UTF-8, refuses the text with "invalid_session".
Result<Session> read_session(std::string_view text);

}  // namespace nubrel::service
