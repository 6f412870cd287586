#pragma once

#include <string_view>

#include "base/result.h"

namespace nubrel::platform::livekit {

// A room URL is wss://, or ws:// to a loopback host (the local server); anything else is
// "room_url_refused".
Status check_room_url(std::string_view url);

}  // namespace nubrel::platform::livekit
