#include "platform/livekit/testing/test_token.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <vector>

namespace nubrel::platform::livekit::testing {
namespace {

std::string base64url(std::string_view bytes) {
  std::vector<unsigned char> out(4 * ((bytes.size() + 2) / 3) + 1);
  const int length = EVP_EncodeBlock(out.data(), reinterpret_cast<const unsigned char*>(bytes.data()),
                                     static_cast<int>(bytes.size()));
  std::string text(reinterpret_cast<const char*>(out.data()), length);
  while (!text.empty() && text.back() == '=') text.pop_back();
  for (auto& c : text) c = c == '+' ? '-' : c == '/' ? '_' : c;
  return text;
}

}  // namespace

std::string mint_hs256_token(const nlohmann::json& claims, std::string_view secret) {
  const std::string signing_input =
      base64url(R"({"alg":"HS256","typ":"JWT"})") + "." + base64url(claims.dump());
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int digest_length = 0;
  HMAC(EVP_sha256(), secret.data(), static_cast<int>(secret.size()),
       reinterpret_cast<const unsigned char*>(signing_input.data()), signing_input.size(), digest,
       &digest_length);
  return signing_input + "." +
         base64url(std::string_view(reinterpret_cast<const char*>(digest), digest_length));
}

}  // namespace nubrel::platform::livekit::testing
