// The proof key of the sign-in (S256): a one-time verifier and the digest sent in its place.
#pragma once

#include <string>
#include <string_view>

namespace nubrel::service {

struct Pkce {
  std::string verifier;   // 32 random bytes, URL-safe Base64 without padding: 43 characters
  std::string challenge;  // SHA-256 of the verifier's 43 characters, written the same way
};

Pkce make_pkce();

std::string pkce_challenge(std::string_view verifier);

}  // namespace nubrel::service
