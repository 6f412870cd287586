// Standard base64 (with padding), through libsodium. The reader takes only the canonical text:
// the alphabet with "+" and "/", padding to a whole group, no bits past the last byte, nothing
// before or after.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace nubrel::service {

std::optional<std::vector<std::uint8_t>> decode_base64(std::string_view text);
std::string encode_base64(std::span<const std::uint8_t> bytes);

}  // namespace nubrel::service
