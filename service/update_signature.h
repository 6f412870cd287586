// minisign signatures of update packages, checked with libsodium. The public key and the
// signature both travel as base64 of the whole minisign file text, comment lines included.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "base/result.h"

namespace nubrel::service {

struct UpdatePublicKey {
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 32> key{};
};

// Fails with "invalid_public_key".
Result<UpdatePublicKey> parse_update_public_key(std::string_view encoded);

// Both the package signature (plain or BLAKE2b-prehashed) and the signature over the trusted
// comment must hold. Fails with "invalid_signature".
Status verify_update_signature(const UpdatePublicKey& key, std::span<const std::uint8_t> package,
                               std::string_view encoded_signature);

}  // namespace nubrel::service
