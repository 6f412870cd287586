#include "base/utc_time.h"

#include <gtest/gtest.h>

namespace nubrel {
namespace {

TEST(UtcTime, WritesAFractionOnlyWhenThereIsOneWithTheFewestOfThreeSixOrNineDigits) {
  using namespace std::chrono;
  const sys_seconds base = sys_days(2024y / May / 1d) + 12h + 30min + 5s;
  struct Case {
    system_clock::time_point moment;
    std::string_view text;
  };
  const Case cases[] = {
      {base, "2024-05-01T12:30:05+00:00"},
      {base + 120ms, "2024-05-01T12:30:05.120+00:00"},
      {base + 1us, "2024-05-01T12:30:05.000001+00:00"},
      {base + 123456789ns, "2024-05-01T12:30:05.123456789+00:00"},
      {sys_days(1969y / December / 31d) + 23h + 59min + 59s + 500ms,
       "1969-12-31T23:59:59.500+00:00"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_rfc3339_utc(c.moment), c.text);
}

}  // namespace
}  // namespace nubrel
