#include "base/uuid_codec.h"

#include <gtest/gtest.h>

namespace nubrel {
namespace {

TEST(Uuid, ReadsTheFourFormsInEitherCaseAndWritesHyphenatedLowerCase) {
  const std::string_view forms[] = {
      "67e5504410b1426f9247bb680e5fe0c8",
      "67E5504410B1426F9247BB680E5FE0C8",
      "67e55044-10b1-426f-9247-bb680e5fe0c8",
      "67E55044-10B1-426F-9247-BB680E5FE0C8",
      "{67e55044-10b1-426f-9247-bb680e5fe0c8}",
      "{67E55044-10B1-426F-9247-BB680E5FE0C8}",
      "urn:uuid:67e55044-10b1-426f-9247-bb680e5fe0c8",
      "URN:UUID:67E55044-10B1-426F-9247-BB680E5FE0C8",
  };
  for (auto form : forms) {
    auto uuid = parse_uuid(form);
    ASSERT_TRUE(uuid.ok()) << form;
    EXPECT_EQ(uuid_text(*uuid), "67e55044-10b1-426f-9247-bb680e5fe0c8") << form;
  }
}

TEST(Uuid, RefusesOtherTextsWithItsMessage) {
  struct Case {
    std::string_view text;
    std::string_view message;
  };
  const Case cases[] = {
      {"abc", "UUID parsing failed: invalid length: expected 32, 36, 38 or 45 characters, found 3"},
      {"", "UUID parsing failed: invalid length: expected 32, 36, 38 or 45 characters, found 0"},
      {"67e5504410b1426f9247bb680e5fe0cg",
       "UUID parsing failed: invalid character: expected [0-9a-fA-F-], found `g` at 32"},
      {"67e55044-10b1-426f-9247_bb680e5fe0c8", "UUID parsing failed: invalid group structure"},
      {"(67e55044-10b1-426f-9247-bb680e5fe0c8)", "UUID parsing failed: invalid group structure"},
      {"urn:uuid:67e5504410b1426f9247bb680e5fe0c8xxxx",
       "UUID parsing failed: invalid group structure"},
  };
  for (const auto& c : cases) {
    auto uuid = parse_uuid(c.text);
    ASSERT_FALSE(uuid.ok()) << c.text;
    EXPECT_EQ(uuid.error().text(), c.message) << c.text;
  }
  EXPECT_EQ(from_json_value<Uuid>(Json(5)).error().text(),
            "invalid type: integer `5`, expected a formatted UUID string");
}

TEST(Uuid, RandomUuidsAreVersionFourAndDistinct) {
  Uuid first = random_uuid();
  EXPECT_EQ(first.version(), Uuid::version_random_number_based);
  EXPECT_EQ(first.variant(), Uuid::variant_rfc_4122);
  EXPECT_NE(first, random_uuid());
}

}  // namespace
}  // namespace nubrel
