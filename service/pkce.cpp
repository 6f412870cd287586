#include "service/pkce.h"

#include <openssl/rand.h>
#include <openssl/sha.h>

#include <array>
#include <cstdlib>

#include "base/base64.h"

namespace nubrel::service {

std::string pkce_challenge(std::string_view verifier) {
  std::array<unsigned char, SHA256_DIGEST_LENGTH> digest{};
  SHA256(reinterpret_cast<const unsigned char*>(verifier.data()), verifier.size(), digest.data());
  return encode_base64url(
      std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size()));
}

Pkce make_pkce() {
  std::array<unsigned char, 32> random{};
  // Without the system's random generator there is no safe verifier to send.
  if (RAND_bytes(random.data(), static_cast<int>(random.size())) != 1) std::abort();
  Pkce pkce;
  pkce.verifier = encode_base64url(
      std::string_view(reinterpret_cast<const char*>(random.data()), random.size()));
  pkce.challenge = pkce_challenge(pkce.verifier);
  return pkce;
}

}  // namespace nubrel::service
