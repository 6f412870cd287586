#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace nubrel::platform::livekit::testing {

// An HS256 JSON Web Token over `claims`, as the local service mints room tokens.
std::string mint_hs256_token(const nlohmann::json& claims, std::string_view secret);

}  // namespace nubrel::platform::livekit::testing
