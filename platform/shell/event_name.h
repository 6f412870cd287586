#pragma once

#include <string_view>

namespace nubrel::platform::shell {

// Event names hold only letters, digits, "-", "/", ":" and "_".
bool valid_event_name(std::string_view name);

}  // namespace nubrel::platform::shell
