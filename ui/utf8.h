#pragma once

#include <string>
#include <string_view>

namespace nubrel::ui {

// Invalid UTF-8 sequences become U+FFFD, one per maximal invalid subpart.
std::string to_valid_utf8(std::string_view bytes);

}  // namespace nubrel::ui
