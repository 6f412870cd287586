// The one way to call the service's API for the signed-in member: checks the request, sends the
// access token (refreshing it first when it is about to expire, and once more after a 401), adds
// an idempotency key to every POST, and turns every outcome into the answer's JSON or one code.
#pragma once

#include <boost/asio/awaitable.hpp>

#include <optional>
#include <string>

#include "base/json.h"
#include "base/result.h"
#include "service/service_state.h"

namespace nubrel::service {

// A path the request line can carry as it is: "/api/v1/" and more, printable ASCII without
// spaces, no "..", no backslash, no "#" and no encoded dot ("%2e").
bool is_api_path(std::string_view path);

boost::asio::awaitable<Result<Json>> api_request(ServiceState& state, std::string method,
                                                 std::string path, std::optional<Json> body);

// Replaces the session whose access token the caller used, once for all concurrent callers.
// Codes: "session_required", "session_expired", "rate_limited", "api_unavailable",
// "invalid_response". Without a credential store the new session serves from memory.
boost::asio::awaitable<Result<Session>> refresh_session(ServiceState& state, Session session_used,
                                                        std::uint64_t generation_snapshot);

}  // namespace nubrel::service
