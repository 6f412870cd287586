// Base64 through libsodium: the standard alphabet with padding, and the URL alphabet without it.
// The reader takes only the canonical standard text: the alphabet with "+" and "/", padding to a
// whole group, no bits past the last byte, nothing before or after.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace nubrel {

std::optional<std::vector<std::uint8_t>> decode_base64(std::string_view text);
std::string encode_base64(std::span<const std::uint8_t> bytes);

// "-" and "_" for "+" and "/", no padding: a JSON web token's parts, a sign-in's proof key.
std::string encode_base64url(std::string_view bytes);

}  // namespace nubrel
