#include "base/json.h"

#include <algorithm>
#include <set>

namespace nubrel {

Result<ParsedJsonText> parse_json_text_noting_repeats(std::string_view text) {
  // The parser takes a NUL for the end of its input and would ignore whatever follows it; inside
  // a string a raw NUL is invalid anyway.
  if (text.find('\0') != std::string_view::npos) return error("invalid_json");

  ParsedJsonText parsed;
  bool too_deep = false;
  std::set<std::string, std::less<>> top_keys;
  // `depth` counts the arrays and objects around the event. Refusing a container discards it
  // unbuilt, so nothing deeper than the limit is ever made.
  auto watch = [&](int depth, Json::parse_event_t event, Json& value) {
    switch (event) {
      case Json::parse_event_t::object_start:
      case Json::parse_event_t::array_start:
        if (depth >= kMaxJsonNesting) too_deep = true;
        return !too_deep;
      case Json::parse_event_t::key:
        if (depth == 1 && value.is_string()) {
          const auto& key = value.get_ref<const std::string&>();
          if (!top_keys.insert(key).second &&
              std::find(parsed.repeated_keys.begin(), parsed.repeated_keys.end(), key) ==
                  parsed.repeated_keys.end()) {
            parsed.repeated_keys.push_back(key);
          }
        }
        return true;
      default:
        return true;
    }
  };
  parsed.value = Json::parse(text.begin(), text.end(), watch, /*allow_exceptions=*/false);
  // The parser itself refuses a number that overflows a 64-bit float.
  if (parsed.value.is_discarded() || too_deep) return error("invalid_json");
  return parsed;
}

Result<Json> parse_json_text(std::string_view text) {
  NUBREL_TRY(auto parsed, parse_json_text_noting_repeats(text));
  return std::move(parsed.value);
}

}  // namespace nubrel
