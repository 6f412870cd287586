// What a second start hands to the first: every field ends with a NUL, the working folder first,
// then each argument. Both systems' single instances carry these bytes.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/shell/single_instance.h"

namespace nubrel::platform::shell::detail {

std::string hand_over_fields(const std::vector<std::string>& args, const std::string& cwd);

// None unless the bytes are whole fields.
std::optional<SecondStart> second_start_of(const std::string& fields);

}  // namespace nubrel::platform::shell::detail
