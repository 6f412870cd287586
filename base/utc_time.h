// Moments as RFC 3339 text in UTC.
#pragma once

#include <chrono>
#include <string>

namespace nubrel {

// "2024-05-01T12:30:05+00:00", with a fraction of the second only when there is one: 3 digits
// for whole milliseconds, 6 for whole microseconds, else 9.
std::string format_rfc3339_utc(std::chrono::system_clock::time_point moment);

}  // namespace nubrel
