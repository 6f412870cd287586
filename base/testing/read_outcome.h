// For reader tables in tests: "ok", or the reader's message for a JSON text.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "base/json_codec.h"

namespace nubrel::testing {

template <class T>
std::string read_outcome(std::string_view text) {
  auto json = parse_json_text(text);
  EXPECT_TRUE(json.ok()) << "not JSON: " << text;
  if (!json.ok()) return "not JSON";
  auto record = from_json_value<T>(*json);
  return record.ok() ? "ok" : record.error().text();
}

struct ReadCase {
  std::string_view text;
  std::string_view outcome;
};

template <class T, std::size_t N>
void expect_read_outcomes(const ReadCase (&cases)[N]) {
  for (const auto& c : cases) EXPECT_EQ(read_outcome<T>(c.text), c.outcome) << c.text;
}

}  // namespace nubrel::testing
