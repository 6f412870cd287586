#include "base/json.h"

#include <gtest/gtest.h>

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

TEST(ParseJsonText, KeepsTheLastValueOfARepeatedKeyAndSortsKeys) {
  auto value = parse_json_text(R"({"b":1,"a":2,"b":3})");
  ASSERT_TRUE(value.ok());
  EXPECT_EQ(value->dump(), R"({"a":2,"b":3})");
}

}  // namespace
}  // namespace nubrel
