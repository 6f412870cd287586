#include "platform/livekit/redact.h"

#include <gtest/gtest.h>

namespace nubrel::platform::livekit {
namespace {

constexpr const char* token = "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiJhbGljZSJ9.c2lnbmF0dXJlLXNpZ25hdHVyZQ";

TEST(Redact, RemovesTokensFromLibraryTexts) {
  struct Case {
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {std::string("failed to connect to wss://h/rtc?access_token=") + token + "&auto_subscribe=1",
       "failed to connect to wss://h/rtc?access_token=[redacted]&auto_subscribe=1"},
      {"signal url ws://127.0.0.1:7880/rtc?sdk=cpp&access_token=opaque-secret-value",
       "signal url ws://127.0.0.1:7880/rtc?sdk=cpp&access_token=[redacted]"},
      {std::string("token=") + token, "token=[redacted]"},
      {"Authorization: Bearer abc.def", "Authorization: Bearer [redacted]"},
      {std::string("jwt ") + token + " rejected", "jwt [redacted] rejected"},
      {"room joined: 3 participants, version 1.13.5", "room joined: 3 participants, version 1.13.5"},
  };
  for (const auto& c : cases) EXPECT_EQ(redact_secrets(c.text), c.expected) << c.text;
}

}  // namespace
}  // namespace nubrel::platform::livekit
