// The input engine: every keyboard key, mouse button and controller button of the machine,
// whichever program has the focus, as presses, releases and removals on the input channel.
// Keyboards and mice come from the X display (an X11 or XWayland session), controllers from the
// joystick layer, and under Wayland the key combinations the desktop portal took as global
// shortcuts, each source on its own thread.
#pragma once

#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <stop_token>
#include <vector>

#include "base/result.h"
#include "input-engine/global_shortcuts.h"
#include "input-engine/input_device.h"
#include "input-engine/input_event.h"

namespace nubrel::platform::input {
class ControllerInput;
class DesktopInput;
class DesktopShortcuts;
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
  // standard error and the rest running. Under Wayland without the portal's shortcuts, or when
  // the portal leaves, one line on standard error says that keys then need an X11 window's focus.
  Status run(InputChannel& sender, std::stop_token stop);

  // Any thread: the combinations, of distinct ids, to register with the desktop portal under
  // Wayland in place of the last ones. Those it cannot express (mouse and controller buttons, a
  // lone modifier, a key the layout gives no name) are left out.
  void set_global_shortcuts(std::vector<GlobalShortcut> shortcuts);
  // Any thread.
  GlobalShortcutsState global_shortcuts() const;
  // Before `run`: told, on one of the engine's threads, each time that state changes.
  void on_global_shortcuts_changed(std::function<void()> changed);

  // Any thread; asks the display, not the engine's state, once for all the codes: one answer per
  // code, true or false for keyboard codes 1 to 254 and mouse codes, nothing for every other
  // code, and without a display. A key that an active global shortcut holds is down.
  std::vector<std::optional<bool>> codes_pressed(std::span<const std::uint16_t> codes) const;

  // Any thread: keyboards and mice, then controllers, then the portal's shortcuts; empty while
  // the engine does not run.
  std::vector<InputDevice> list_input_devices() const;

 private:
  platform::input::KeyState* key_state() const;
  std::bitset<256> shortcut_keys_down() const;
  // The portal's source while it runs (nullptr after), and the keys' way with it.
  void attach_desktop_shortcuts(platform::input::DesktopShortcuts* shortcuts);
  // Under the shortcuts' lock.
  void bind_global_shortcuts();
  void change_shortcuts_state(const std::function<void(GlobalShortcutsState&)>& change);

  mutable std::mutex sources_mutex_;
  platform::input::DesktopInput* desktop_ = nullptr;
  platform::input::ControllerInput* controllers_ = nullptr;

  // Lock order: shortcuts, then key state.
  mutable std::mutex shortcuts_mutex_;
  std::vector<GlobalShortcut> shortcuts_;
  GlobalShortcutsState shortcuts_state_;
  platform::input::DesktopShortcuts* desktop_shortcuts_ = nullptr;
  std::function<void()> shortcuts_changed_;

  mutable std::mutex key_state_mutex_;
  mutable std::unique_ptr<platform::input::KeyState> key_state_;
  mutable bool key_state_opened_ = false;
};

}  // namespace nubrel::input_engine
