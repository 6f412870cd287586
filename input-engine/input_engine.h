// The input engine: every keyboard key, mouse button and controller button of the machine,
// whichever program has the focus, as presses, releases and removals on the input channel.
// Keyboards and mice come from the X display (an X11 or XWayland session), controllers from the
// joystick layer, each source on its own thread.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <stop_token>
#include <vector>

#include "base/result.h"
#include "input-engine/input_device.h"
#include "input-engine/input_event.h"

namespace nubrel::platform::input {
class ControllerInput;
class DesktopInput;
class KeyState;
}  // namespace nubrel::platform::input

namespace nubrel::input_engine {

class InputEngine {
 public:
  InputEngine();
  ~InputEngine();
  InputEngine(const InputEngine&) = delete;
  InputEngine& operator=(const InputEngine&) = delete;

  // The input listener thread, once: reads keyboards and mice on this thread and controllers on
  // one it owns, until stop is requested. A send waits while the channel is full; closing the
  // channel ends such a wait. Fails at once with "input_window_unavailable" (no display) or
  // "raw_input_unavailable" (no XInput 2.2); controllers that cannot be read leave one line on
  // standard error and the rest running.
  Status run(InputChannel& sender, std::stop_token stop);

  // Any thread; asks the display, not the engine's state, once for all the codes: one answer per
  // code, true or false for keyboard codes 1 to 254 and mouse codes, nothing for every other
  // code, and without a display.
  std::vector<std::optional<bool>> codes_pressed(std::span<const std::uint16_t> codes) const;

  // Any thread: keyboards and mice, then controllers; empty while the engine does not run.
  std::vector<InputDevice> list_input_devices() const;

 private:
  platform::input::KeyState* key_state() const;

  mutable std::mutex sources_mutex_;
  platform::input::DesktopInput* desktop_ = nullptr;
  platform::input::ControllerInput* controllers_ = nullptr;

  mutable std::mutex key_state_mutex_;
  mutable std::unique_ptr<platform::input::KeyState> key_state_;
  mutable bool key_state_opened_ = false;
};

}  // namespace nubrel::input_engine
