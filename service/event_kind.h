// Which refreshes a frame of the events WebSocket asks for, and where that socket is.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace nubrel::service {

struct EventRefreshes {
  bool organizations = false;
  bool radio = false;
  friend bool operator==(const EventRefreshes&, const EventRefreshes&) = default;
};

EventRefreshes classify_event_kind(std::string_view kind, std::optional<std::string_view> change_kind);

// A text frame of the events socket: its "kind" and "change_kind" when they are texts; a frame
// that is no JSON object asks for nothing.
EventRefreshes refreshes_for_frame(std::string_view text);

// The API base followed by "/api/v1/events", with "wss" for an https base and "ws" otherwise.
// Fails with "invalid_request" when the text is no URL.
Result<std::string> events_url(std::string_view api_base_url);

}  // namespace nubrel::service
