// Windows has no folder of links to device nodes. Its device paths (a controller's interface
// path, "\\?\HID#VID_...") already stay the same across restarts and replugs, and they are what
// the callers fall back to when no link is found.
#include "platform/input/device_links.h"

namespace nubrel::platform::input {

std::optional<std::string> by_id_link(const std::string&, const std::filesystem::path&) {
  return std::nullopt;
}

}  // namespace nubrel::platform::input
