// The failures of the input sources, as they reach standard error.
#pragma once

namespace nubrel::platform::input {

// No X display could be opened (no X11 or XWayland session).
inline constexpr const char* kInputWindowUnavailable = "input_window_unavailable";
// The X server has no XInput 2.2, or refused the raw-event selection.
inline constexpr const char* kRawInputUnavailable = "raw_input_unavailable";
// The joystick layer did not start; keyboards and mice still work.
inline constexpr const char* kControllerInputUnavailable = "controller_input_unavailable";

}  // namespace nubrel::platform::input
