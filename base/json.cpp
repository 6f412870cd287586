#include "base/json.h"

#include <cmath>

namespace nubrel {

Result<Json> parse_json_text(std::string_view text) {
  bool overflowed = false;
  auto spot_overflow = [&overflowed](int, Json::parse_event_t event, Json& parsed) {
    if (event == Json::parse_event_t::value && parsed.is_number_float() &&
        !std::isfinite(parsed.get<double>())) {
      overflowed = true;
    }
    return true;
  };
  Json value = Json::parse(text.begin(), text.end(), spot_overflow, /*allow_exceptions=*/false);
  if (value.is_discarded() || overflowed) return error(errc::invalid_json);
  return value;
}

}  // namespace nubrel
