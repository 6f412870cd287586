// No compositor stands between a Windows program and the keys: raw input sees them whichever
// window has the focus. The variables are not asked, since Wine passes a Linux desktop's through.
#include "platform/input/input_sources.h"

namespace nubrel::platform::input {

bool wayland_session(std::string_view, std::string_view) { return false; }

bool wayland_session() { return false; }

}  // namespace nubrel::platform::input
