#include "base/result.h"

#include <gtest/gtest.h>

#include <memory>

namespace nubrel {
namespace {

Result<int> parse_digit(char c) {
  if (c < '0' || c > '9') return error("not_a_digit");
  return c - '0';
}

Result<int> sum_digits(char a, char b) {
  NUBREL_TRY(int x, parse_digit(a));
  NUBREL_TRY(int y, parse_digit(b));
  return x + y;
}

Status check_digit(char c) {
  NUBREL_TRY_STATUS(parse_digit(c));
  return {};
}

TEST(Result, PassesTheFirstFailureUpUnchanged) {
  EXPECT_EQ(*sum_digits('3', '4'), 7);
  EXPECT_EQ(sum_digits('x', 'y').error(), "not_a_digit");
  EXPECT_TRUE(check_digit('1').ok());
  EXPECT_EQ(check_digit('z').error().text(), "not_a_digit");
}

TEST(Result, HoldsMoveOnlyValues) {
  Result<std::unique_ptr<int>> held = std::make_unique<int>(5);
  ASSERT_TRUE(held.ok());
  auto owned = std::move(held).value();
  EXPECT_EQ(*owned, 5);
}

}  // namespace
}  // namespace nubrel
