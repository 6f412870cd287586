#include "service/session.h"

#include <gtest/gtest.h>

#include <vector>

namespace nubrel::service {
namespace {

TEST(Session, ReadsTheStoredAndTheServiceForms) {
  struct Case {
    const char* name;
    std::string text;
    std::optional<Session> expected;
  };
  const std::vector<Case> cases = {
      {"full", R"({"access_token":"a","refresh_token":"r","expires_at":1700000000})", Session{"a", "r", 1700000000}},
      {"no expiry", R"({"access_token":"a","refresh_token":"r"})", Session{"a", "r", std::nullopt}},
      {"null expiry", R"({"access_token":"a","refresh_token":"r","expires_at":null})", Session{"a", "r", std::nullopt}},
      {"negative expiry", R"({"access_token":"a","refresh_token":"r","expires_at":-5})", Session{"a", "r", -5}},
      {"extra members", R"({"scope":{"x":[1]},"access_token":"a","token_type":"Bearer","refresh_token":"r"})",
       Session{"a", "r", std::nullopt}},
      {"64-bit limit", R"({"access_token":"a","refresh_token":"r","expires_at":9223372036854775807})",
       Session{"a", "r", 9223372036854775807}},
      {"escaped text", R"({"access_token":"a\"\u00e9","refresh_token":"r\n"})", Session{"a\"\xc3\xa9", "r\n", std::nullopt}},
      {"empty object", "{}", std::nullopt},
      {"not JSON", "access_token=a", std::nullopt},
      {"no refresh token", R"({"access_token":"a"})", std::nullopt},
      {"token not a string", R"({"access_token":1,"refresh_token":"r"})", std::nullopt},
      {"fractional expiry", R"({"access_token":"a","refresh_token":"r","expires_at":1.5})", std::nullopt},
      {"exponent expiry", R"({"access_token":"a","refresh_token":"r","expires_at":1e3})", std::nullopt},
      {"expiry past 64 bits", R"({"access_token":"a","refresh_token":"r","expires_at":9223372036854775808})", std::nullopt},
      {"expiry a string", R"({"access_token":"a","refresh_token":"r","expires_at":"1"})", std::nullopt},
      {"member twice", R"({"access_token":"a","access_token":"b","refresh_token":"r"})", std::nullopt},
      {"other member twice", R"({"access_token":"a","scope":1,"refresh_token":"r","scope":2})", std::nullopt},
      {"text after a NUL", std::string(R"({"access_token":"a","refresh_token":"r"})") + '\0' + "x", std::nullopt},
      {"an array", R"(["a","r",null])", std::nullopt},
      {"invalid UTF-8", std::string("{\"access_token\":\"\xff\",\"refresh_token\":\"r\"}"), std::nullopt},
      {"trailing text", R"({"access_token":"a","refresh_token":"r"} x)", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto read = read_session(c.text);
    ASSERT_EQ(read.ok(), c.expected.has_value());
    if (c.expected) {
      EXPECT_EQ(*read, *c.expected);
    } else {
      EXPECT_EQ(read.error(), "invalid_session");
    }
  }
}

TEST(Session, WritesOneCompactObjectInFieldOrder) {
  EXPECT_EQ(session_json({"a", "r", 1700000000}),
            R"({"access_token":"a","refresh_token":"r","expires_at":1700000000})");
  EXPECT_EQ(session_json({"a\"b", "r\\", std::nullopt}),
            R"({"access_token":"a\"b","refresh_token":"r\\","expires_at":null})");
  EXPECT_EQ(session_json({"a", "r", -3}), R"({"access_token":"a","refresh_token":"r","expires_at":-3})");
  const Session round{"x\n\x01", "y", 42};
  EXPECT_EQ(read_session(session_json(round)).value_or({}), round);
}

}  // namespace
}  // namespace nubrel::service
