// The JSON value (objects keep their keys sorted; a repeated key keeps its last value) and the
// text parser every stored file, command argument, service answer and events frame goes through.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace nubrel {

using Json = nlohmann::json;

// Deeper texts are refused while parsing: a value that deep could not even be copied or
// destroyed without running out of stack, and no record of ours nests past a handful of levels.
inline constexpr int kMaxJsonNesting = 128;

// One JSON text, read to its full length, only white space after it. Fails with
// "invalid_json", also for a number too large for a 64-bit float (the value could only hold it
// as infinity), a NUL byte anywhere, and arrays and objects nested deeper than kMaxJsonNesting.
Result<Json> parse_json_text(std::string_view text);

struct ParsedJsonText {
  Json value;
  // Keys that the top-level object gives more than once, each once, in the order of their
  // second appearance; the value keeps only their last member.
  std::vector<std::string> repeated_keys;
};

// The same, for readers whose format refuses a repeated key.
Result<ParsedJsonText> parse_json_text_noting_repeats(std::string_view text);

}  // namespace nubrel
