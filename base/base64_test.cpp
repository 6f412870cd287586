#include "base/base64.h"

#include <gtest/gtest.h>

namespace nubrel {
namespace {

using namespace std::string_literals;

std::optional<std::string> decoded(std::string_view text) {
  auto bytes = decode_base64(text);
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

TEST(Base64, DecodesOnlyTheStandardPaddedAlphabetWithNothingAround) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"", ""},
      {"QQ==", "A"},
      {"QUI=", "AB"},
      {"QUJD", "ABC"},
      {"+/+/", "\xfb\xff\xbf"},
      {"QQ", std::nullopt},          // padding left out
      {"QUI", std::nullopt},
      {"QQ=", std::nullopt},         // padding cut short
      {"QQ===", std::nullopt},       // too much of it
      {"Q===", std::nullopt},
      {"QR==", std::nullopt},        // bits past the last byte are set
      {"QUJ=", std::nullopt},
      {"QUJD=", std::nullopt},
      {"QQ==QQ==", std::nullopt},    // text after the padding
      {"QU JD", std::nullopt},       // white space anywhere
      {"QUJD\n", std::nullopt},
      {"\tQUJD", std::nullopt},
      {"QUJD\r\n", std::nullopt},
      {"-_-_", std::nullopt},        // the URL alphabet
      {"\xa5UJD", std::nullopt},    // bytes past ASCII
      {"QUJ\xff", std::nullopt},
      {"QU\0D"s, std::nullopt},
      {"QUJD\0"s, std::nullopt},
      {"Q", std::nullopt},
      {"=", std::nullopt},
      {"====", std::nullopt},
  };
  for (const auto& [text, expected] : cases) {
    EXPECT_EQ(decoded(text), expected) << ::testing::PrintToString(text);
  }
}

TEST(Base64, TheUrlAlphabetHasNoPadding) {
  // Reference texts from Python's base64.
  EXPECT_EQ(encode_base64url("\xfb\xff"), "-_8");
  EXPECT_EQ(encode_base64url(""), "");
}

TEST(Base64, RoundTripsEveryLengthOfAPiece) {
  std::vector<std::uint8_t> bytes;
  for (int length = 0; length < 300; ++length) {
    EXPECT_EQ(decode_base64(encode_base64(bytes)), bytes) << length;
    bytes.push_back(static_cast<std::uint8_t>(length * 37));
  }
}

}  // namespace
}  // namespace nubrel
