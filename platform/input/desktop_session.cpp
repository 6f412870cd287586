#include <cstdlib>

#include "platform/input/input_sources.h"

namespace nubrel::platform::input {

bool wayland_session(std::string_view session_type, std::string_view wayland_display) {
  if (session_type == "wayland") return true;
  if (session_type == "x11") return false;
  return !wayland_display.empty();
}

bool wayland_session() {
  const char* session_type = std::getenv("XDG_SESSION_TYPE");
  const char* wayland_display = std::getenv("WAYLAND_DISPLAY");
  return wayland_session(session_type ? session_type : "", wayland_display ? wayland_display : "");
}

}  // namespace nubrel::platform::input
