#include "base/json_number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/json_writer.h"

namespace nubrel {
namespace {

TEST(FormatFloat, ShortestTextThatReadsBackAsTheSameValue) {
  struct Case {
    float value;
    std::string_view text;
  };
  const Case cases[] = {
      {0.92f, "0.92"},
      {1.0f, "1.0"},
      {-50.0f, "-50.0"},
      {0.0f, "0.0"},
      {-0.0f, "-0.0"},
      {1e-7f, "1e-7"},
      {0.05f, "0.05"},
      {380.0f, "380.0"},
      {std::numeric_limits<float>::max(), "3.4028235e38"},
      {1e-6f, "0.000001"},
      {16777216.0f, "16777216.0"},
      {std::numeric_limits<float>::denorm_min(), "1e-45"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(format_f32(c.value), c.text);
    EXPECT_EQ(std::strtof(std::string(c.text).c_str(), nullptr), c.value) << c.text;
  }
}

TEST(FormatFloat, DoublesAndNonFiniteValues) {
  EXPECT_EQ(format_f64(static_cast<double>(0.92f)), "0.9200000166893005");
  EXPECT_EQ(format_f64(380.0), "380.0");
  EXPECT_EQ(format_f64(0.8), "0.8");
  EXPECT_EQ(format_f64(1e300), "1e300");

  std::string out;
  JsonTextWriter writer(out, Layout::compact);
  writer.begin_array();
  writer.number(std::numeric_limits<float>::quiet_NaN());
  writer.number(std::numeric_limits<float>::infinity());
  writer.number(-std::numeric_limits<double>::infinity());
  writer.end_array();
  EXPECT_EQ(out, "[null,null,null]");
}

TEST(NarrowToF32, RoundsToNearestAndOverflowsToInfinityWithoutUndefinedBehaviour) {
  constexpr float kMax = std::numeric_limits<float>::max();
  EXPECT_EQ(narrow_to_f32(0.92), 0.92f);
  EXPECT_EQ(narrow_to_f32(3.4028235e38), kMax);
  EXPECT_EQ(narrow_to_f32(3.40282356e38), kMax);
  EXPECT_EQ(narrow_to_f32(1e39), std::numeric_limits<float>::infinity());
  EXPECT_EQ(narrow_to_f32(-1e300), -std::numeric_limits<float>::infinity());
  EXPECT_TRUE(std::isnan(narrow_to_f32(std::nan(""))));
}

}  // namespace
}  // namespace nubrel
