#include "platform/livekit/testing/test_token.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include "base/base64.h"

namespace nubrel::platform::livekit::testing {
std::string mint_hs256_token(const nlohmann::json& claims, std::string_view secret) {
  const std::string signing_input =
      encode_base64url(R"({"alg":"HS256","typ":"JWT"})") + "." + encode_base64url(claims.dump());
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int digest_length = 0;
  HMAC(EVP_sha256(), secret.data(), static_cast<int>(secret.size()),
       reinterpret_cast<const unsigned char*>(signing_input.data()), signing_input.size(), digest,
       &digest_length);
  return signing_input + "." +
         encode_base64url(std::string_view(reinterpret_cast<const char*>(digest), digest_length));
}

}  // namespace nubrel::platform::livekit::testing
