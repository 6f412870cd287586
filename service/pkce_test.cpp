#include "service/pkce.h"

#include <gtest/gtest.h>

namespace nubrel::service {
namespace {

bool is_base64url(const std::string& text) {
  for (char c : text) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return false;
  }
  return true;
}

TEST(Pkce, VerifierAndChallengeAre43UrlSafeCharacters) {
  const Pkce first = make_pkce();
  const Pkce second = make_pkce();
  for (const auto& text : {first.verifier, first.challenge}) {
    EXPECT_EQ(text.size(), 43u) << text;
    EXPECT_TRUE(is_base64url(text)) << text;
  }
  EXPECT_NE(first.verifier, second.verifier);
  EXPECT_EQ(first.challenge, pkce_challenge(first.verifier));
}

TEST(Pkce, ChallengeIsTheDigestOfTheVerifierText) {
  // Reference digests from Python's hashlib and base64.
  EXPECT_EQ(pkce_challenge("dBjftJeZ4CVP-mJ92K9FNtFEG6t4e0WxhHTb9s0v7Ue"),
            "0YCpoZt7JI0DpioJi5ZKlC-3n6vNEvr8T1y8wQ1aEMo");
}

}  // namespace
}  // namespace nubrel::service
