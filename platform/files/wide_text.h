// UTF-8 text to and from the UTF-16 of the Windows API; invalid input becomes U+FFFD.
#pragma once

#include <string>
#include <string_view>

namespace nubrel::platform::files {

std::wstring wide_from_utf8(std::string_view text);
std::string utf8_from_wide(std::wstring_view text);

}  // namespace nubrel::platform::files
