// The messages of the record readers. A failed read is an ErrorCode whose text is the message,
// for example "invalid type: string \"yes\", expected a boolean".
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "base/json.h"
#include "base/result.h"

namespace nubrel::json_read {

// How a message names a value it found: "integer `5`", "floating point `1.5`", "string \"x\"",
// "boolean `true`", "null", "sequence", "map".
std::string describe_found(const Json& value);

ErrorCode invalid_type(const Json& found, std::string_view expected);
ErrorCode invalid_value(std::string_view found, std::string_view expected);
ErrorCode invalid_length(std::size_t length, std::string_view expected);
ErrorCode missing_field(std::string_view name);
ErrorCode duplicate_field(std::string_view name);
ErrorCode unknown_variant(std::string_view text, std::span<const std::string_view> accepted);

}  // namespace nubrel::json_read
