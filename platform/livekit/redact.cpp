#include "platform/livekit/redact.h"

#include <regex>

namespace nubrel::platform::livekit {

std::string redact_secrets(std::string_view text) {
  // A JWT anywhere, the value of an access_token or token parameter, and bearer credentials.
  static const std::regex jwt(R"([A-Za-z0-9_-]{8,}\.[A-Za-z0-9_-]{8,}\.[A-Za-z0-9_-]{8,})");
  static const std::regex parameter(R"(((?:access_token|token)=)[^&\s"']+)", std::regex::icase);
  static const std::regex bearer(R"((bearer\s+)[^\s"']+)", std::regex::icase);
  std::string out = std::regex_replace(std::string(text), jwt, "[redacted]");
  out = std::regex_replace(out, parameter, "$1[redacted]");
  return std::regex_replace(out, bearer, "$1[redacted]");
}

}  // namespace nubrel::platform::livekit
