#pragma once

#include <string_view>

namespace nubrel::shell {

// Event names hold only letters, digits, "-", "/", ":" and "_".
bool valid_event_name(std::string_view name);

}  // namespace nubrel::shell
