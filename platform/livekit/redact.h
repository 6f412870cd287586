#pragma once

#include <string>
#include <string_view>

namespace nubrel::platform::livekit {

// The library's log records and error texts can carry the signalling URL with its access token:
// every token-looking part is replaced before the text reaches standard error.
std::string redact_secrets(std::string_view text);

}  // namespace nubrel::platform::livekit
