#include "base/utc_time.h"

#include <cstdio>

namespace nubrel {

std::string format_rfc3339_utc(std::chrono::system_clock::time_point moment) {
  using namespace std::chrono;
  auto since_epoch = duration_cast<nanoseconds>(moment.time_since_epoch());
  auto day = floor<days>(since_epoch);
  year_month_day date{sys_days(day)};
  hh_mm_ss<nanoseconds> time(since_epoch - day);
  char text[64];
  int length = std::snprintf(
      text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d", static_cast<int>(date.year()),
      static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
      static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
      static_cast<int>(time.seconds().count()));
  std::string out(text, static_cast<std::size_t>(length));
  if (long long fraction = time.subseconds().count(); fraction != 0) {
    int digits = fraction % 1'000'000 == 0 ? 3 : fraction % 1'000 == 0 ? 6 : 9;
    long long unit = digits == 3 ? 1'000'000 : digits == 6 ? 1'000 : 1;
    std::snprintf(text, sizeof text, ".%0*lld", digits, fraction / unit);
    out += text;
  }
  return out + "+00:00";
}

}  // namespace nubrel
