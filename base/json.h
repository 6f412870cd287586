// The JSON value (objects keep their keys sorted; a repeated key keeps its last value) and the
// text parser every stored file and command argument goes through.
#pragma once

#include <nlohmann/json.hpp>
#include <string_view>

#include "base/result.h"

namespace nubrel {

using Json = nlohmann::json;

// One JSON text, only white space after it. Fails with "invalid_json", also for a number too
// large for a 64-bit float, which the value could only hold as infinity.
Result<Json> parse_json_text(std::string_view text);

}  // namespace nubrel
