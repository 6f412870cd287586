// Invitation links of an open space and the codes they carry.
#pragma once

#include <string>
#include <string_view>

#include "base/result.h"

namespace nubrel::service {

// True for 40 to 128 ASCII letters, digits, "-" or "_": the only codes ever put into a path.
bool is_open_space_code(std::string_view code);

// "https://<any host>/open-nubrel/<code>", query and fragment ignored, white space around it
// trimmed. Fails with "invalid_invitation".
Result<std::string> parse_invitation_link(std::string_view link);

}  // namespace nubrel::service
