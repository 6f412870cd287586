#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/input/input_sources.h"

namespace nubrel::platform::input {
namespace {

struct SessionCase {
  const char* session_type;
  const char* wayland_display;
  bool wayland;
};
constexpr SessionCase kSessionCases[] = {
    {"wayland", "wayland-0", true}, {"wayland", "", true},   {"x11", "", false},
    {"x11", "wayland-0", false},    {"", "wayland-0", true}, {"", "", false},
    {"tty", "wayland-1", true},     {"tty", "", false},      {"Wayland", "", false},
};

#ifdef _WIN32
// Wine passes a Linux desktop's variables through.
TEST(DesktopSession, AWindowsDesktopIsNoWaylandSessionWhateverTheVariablesSay) {
  for (const auto& c : kSessionCases) {
    EXPECT_FALSE(wayland_session(c.session_type, c.wayland_display))
        << "XDG_SESSION_TYPE=" << c.session_type << " WAYLAND_DISPLAY=" << c.wayland_display;
  }
  _putenv_s("XDG_SESSION_TYPE", "wayland");
  _putenv_s("WAYLAND_DISPLAY", "wayland-0");
  EXPECT_FALSE(wayland_session());
}
#else
TEST(DesktopSession, TheSessionTypeDecidesAndAWaylandDisplayOnlyWithoutOne) {
  for (const auto& c : kSessionCases) {
    EXPECT_EQ(wayland_session(c.session_type, c.wayland_display), c.wayland)
        << "XDG_SESSION_TYPE=" << c.session_type << " WAYLAND_DISPLAY=" << c.wayland_display;
  }
}
#endif

TEST(PortalTrigger, ModifiersComeOnceInTheirOwnOrderWhateverTheirSide) {
  struct Case {
    std::vector<std::uint16_t> modifiers;
    const char* key;
    const char* trigger;
  };
  const Case cases[] = {
      {{17, 16}, "F9", "CTRL+SHIFT+F9"},
      {{16, 162}, "a", "CTRL+SHIFT+a"},
      {{165, 161, 163, 92}, "space", "CTRL+ALT+SHIFT+LOGO+space"},
      {{17, 162, 163}, "Return", "CTRL+Return"},
      {{91}, "KP_7", "LOGO+KP_7"},
      {{}, "F13", "F13"},
      {{65, 0x100}, "b", "b"},
  };
  for (const auto& c : cases) EXPECT_EQ(portal_trigger(c.modifiers, c.key), c.trigger);
}

}  // namespace
}  // namespace nubrel::platform::input
