#include "service/pkce.h"

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <array>
#include <cstdlib>

namespace nubrel::service {

std::string base64url(std::string_view bytes) {
  std::string out(4 * ((bytes.size() + 2) / 3), '\0');
  const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                      reinterpret_cast<const unsigned char*>(bytes.data()),
                                      static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(written));
  while (!out.empty() && out.back() == '=') out.pop_back();
  for (char& c : out) {
    if (c == '+') c = '-';
    if (c == '/') c = '_';
  }
  return out;
}

std::string pkce_challenge(std::string_view verifier) {
  std::array<unsigned char, SHA256_DIGEST_LENGTH> digest{};
  SHA256(reinterpret_cast<const unsigned char*>(verifier.data()), verifier.size(), digest.data());
  return base64url(std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size()));
}

Pkce make_pkce() {
  std::array<unsigned char, 32> random{};
  // Without the system's random generator there is no safe verifier to send.
  if (RAND_bytes(random.data(), static_cast<int>(random.size())) != 1) std::abort();
  Pkce pkce;
  pkce.verifier = base64url(std::string_view(reinterpret_cast<const char*>(random.data()), random.size()));
  pkce.challenge = pkce_challenge(pkce.verifier);
  return pkce;
}

}  // namespace nubrel::service
