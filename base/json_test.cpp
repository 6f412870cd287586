#include "base/json.h"

#include <gtest/gtest.h>

#include <string>

namespace nubrel {
namespace {

TEST(ParseJsonText, AcceptsOneValueWithWhiteSpaceAndRefusesTheRest) {
  struct Case {
    std::string_view text;
    bool accepted;
  };
  const Case cases[] = {
      {" \t\r\n{\"a\":1} \t\r\n", true},
      {"[1e308, -1e308, 12345678901234567890123]", true},
      {"1e309", false},
      {"[1, -1e400]", false},
      {"{\"a\":{\"b\":[1E+999]}}", false},
      {"{\"a\":1} x", false},
      {"{\"a\":1}{}", false},
      {"{\"a\":1,}", false},
      {"", false},
      {"\"\xff\"", false},
      {"// comment\n{}", false},
      {"NaN", false},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_json_text(c.text).ok(), c.accepted) << c.text;
  EXPECT_EQ(parse_json_text("1e309").error(), "invalid_json");
}

std::string nested(int levels, std::string_view open, std::string_view close) {
  std::string text;
  for (int i = 0; i < levels; ++i) text += open;
  text += "1";
  for (int i = 0; i < levels; ++i) text += close;
  return text;
}

TEST(ParseJsonText, RefusesNestingBeyondTheLimitWhileParsing) {
  struct Case {
    std::string text;
    bool accepted;
  };
  const Case cases[] = {
      {nested(kMaxJsonNesting, "[", "]"), true},
      {nested(kMaxJsonNesting + 1, "[", "]"), false},
      {nested(kMaxJsonNesting, "{\"a\":", "}"), true},
      {nested(kMaxJsonNesting + 1, "{\"a\":", "}"), false},
      {"{\"value\":" + nested(20000, "[", "]") + "}", false},
      {nested(kMaxJsonNesting + 1, "[", ""), false},
  };
  for (const auto& c : cases) {
    auto parsed = parse_json_text(c.text);
    EXPECT_EQ(parsed.ok(), c.accepted) << c.text.size() << " bytes";
    if (!c.accepted) {
      EXPECT_EQ(parsed.error(), "invalid_json");
    }
  }
}

TEST(ParseJsonText, ReadsTheWholeLengthANulIncluded) {
  using namespace std::string_literals;
  for (std::string text : {"123\0"s, "123\0garbage"s, "{\"a\":1}\0 "s, "\"a\0b\""s, "\0"s}) {
    EXPECT_FALSE(parse_json_text(text).ok()) << text.size() << " bytes";
  }
  EXPECT_EQ(parse_json_text("\"a\\u0000b\"")->get<std::string>(), "a\0b"s) << "an escaped NUL is text";
}

TEST(ParseJsonText, NotesTheTopLevelKeysGivenTwice) {
  auto parsed = parse_json_text_noting_repeats(R"({"b":1,"a":{"c":1,"c":2},"b":2,"d":0,"a":3,"b":4})");
  ASSERT_TRUE(parsed.ok());
  EXPECT_EQ(parsed->repeated_keys, (std::vector<std::string>{"b", "a"}));
  EXPECT_EQ(parsed->value.dump(), R"({"a":3,"b":4,"d":0})");
  EXPECT_TRUE(parse_json_text_noting_repeats(R"([{"a":1,"a":2}])")->repeated_keys.empty());
}

TEST(ParseJsonText, KeepsTheLastValueOfARepeatedKeyAndSortsKeys) {
  auto value = parse_json_text(R"({"b":1,"a":2,"b":3})");
  ASSERT_TRUE(value.ok());
  EXPECT_EQ(value->dump(), R"({"a":2,"b":3})");
}

}  // namespace
}  // namespace nubrel
