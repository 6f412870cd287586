// Our input sources: every keyboard key and mouse button of the desktop, whichever window has
// the focus, and every game-controller button. Nothing X11-, Windows-, SDL- or GIO-typed crosses
// this header.
// Devices are named by stable texts: a device node's by-id link, else the device's name, with
// " #2", " #3" ... for later devices of the same text (keyboards, mice), its node path, else its
// GUID (controllers). On Windows a keyboard or mouse is named by its raw-input interface path,
// a controller by SDL's path for it, else its GUID.
#pragma once

#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/result.h"

namespace nubrel::platform::input {

// A keyboard key as a Windows virtual-key code (see key_map.h).
struct KeyChange {
  std::string_view device;
  std::uint16_t code = 0;
  bool pressed = false;
};

// 0 left, 1 right, 2 middle, 3 and 4 the two extra buttons (mouse_buttons.h).
struct MouseButtonChange {
  std::string_view device;
  int button = 0;
  bool pressed = false;
};

// The controller's buttons down after one change, numbered from 1.
struct ControllerReport {
  std::string_view device;
  std::span<const std::uint16_t> buttons;
};

// A device as listed: the stable text its events carry, and the name it gives itself.
struct ListedDevice {
  std::string text;
  std::string name;
};

// Unplugged or disabled; a device's arrival is not reported.
struct DeviceRemoved {
  std::string_view device;
};

// The views are valid during the call only.
using InputChange = std::variant<KeyChange, MouseButtonChange, ControllerReport, DeviceRemoved>;
using ChangeSink = std::function<void(const InputChange&)>;

// Keyboards and mice of the X display (an X11 or XWayland session), or of Windows' raw input.
class DesktopInput {
 public:
  // "input_window_unavailable" when no display opens (on Windows, when its message-only window
  // cannot be made); "raw_input_unavailable" when the server has no XInput 2.2 or refuses the
  // selection (on Windows, when raw input refuses the registration).
  static Result<std::unique_ptr<DesktopInput>> open();
  ~DesktopInput();
  DesktopInput(const DesktopInput&) = delete;
  DesktopInput& operator=(const DesktopInput&) = delete;

  // The thread that opened it: hands every change to `sink` until stop is requested.
  void run(std::stop_token stop, const ChangeSink& sink);
  // Any thread: the enabled keyboards and pointers, in the server's order.
  std::vector<ListedDevice> devices() const;

  struct Impl;

 private:
  explicit DesktopInput(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// Whether the desktop runs a Wayland compositor: XDG_SESSION_TYPE says so when it names one of the
// two, else a WAYLAND_DISPLAY that is set. Under Wayland the X display (XWayland) sees keys only
// while one of its windows has the focus. Never on Windows, whatever the variables say.
bool wayland_session(std::string_view session_type, std::string_view wayland_display);
bool wayland_session();

// One key combination for the desktop to report whichever window has the focus.
struct ShortcutRequest {
  std::string id;
  std::string description;
  // What we would like it triggered by, in the portal's syntax ("CTRL+SHIFT+F9").
  std::string trigger;
  // Held while it is active: its modifiers' codes, then its key's.
  std::vector<std::uint16_t> codes;
  friend bool operator==(const ShortcutRequest&, const ShortcutRequest&) = default;
};

// "CTRL", "ALT", "SHIFT" and "LOGO" for the modifiers held, in that order, then the key's keysym
// name, joined by "+".
std::string portal_trigger(std::span<const std::uint16_t> modifiers, std::string_view key);

// What the desktop made of one shortcut: the trigger in force as the desktop words it (empty
// when it assigned none), and whether that is the one we asked for.
struct BoundShortcut {
  std::string id;
  std::string trigger;
  bool as_requested = false;
  friend bool operator==(const BoundShortcut&, const BoundShortcut&) = default;
};
using BoundSink = std::function<void(const std::vector<BoundShortcut>&)>;

// The desktop portal's global shortcuts (org.freedesktop.portal.GlobalShortcuts), for a Wayland
// session. A shortcut's activation and deactivation come as presses and releases of its codes
// (modifiers first, and last on the way up) from the device kDevice; a code shared by two active
// shortcuts is released with the last of them. Windows has none: it never opens there.
class DesktopShortcuts {
 public:
  static constexpr char kDevice[] = "org.freedesktop.portal.GlobalShortcuts";

  // "global_shortcuts_unavailable" when no portal on the session bus offers the interface or
  // when it refuses the session.
  static Result<std::unique_ptr<DesktopShortcuts>> open();
  ~DesktopShortcuts();
  DesktopShortcuts(const DesktopShortcuts&) = delete;
  DesktopShortcuts& operator=(const DesktopShortcuts&) = delete;

  // The thread that opened it: registers what `bind` asks, hands every change to `sink` and what
  // the desktop made of the shortcuts to `bound`, until stop is requested or the portal leaves
  // the bus (every held code is released first).
  void run(std::stop_token stop, const ChangeSink& sink, const BoundSink& bound);
  // Any thread: the shortcuts to register in place of the last ones.
  void bind(std::vector<ShortcutRequest> shortcuts);
  // Any thread: the keyboard codes that active shortcuts hold, by code.
  std::bitset<256> keys_down() const;

  struct Impl;

 private:
  explicit DesktopShortcuts(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// Joysticks and game pads, without a window or a display.
class ControllerInput {
 public:
  // "controller_input_unavailable" when the joystick layer does not start.
  static Result<std::unique_ptr<ControllerInput>> open();
  ~ControllerInput();
  ControllerInput(const ControllerInput&) = delete;
  ControllerInput& operator=(const ControllerInput&) = delete;

  // The thread that opened it: hands every change to `sink` until stop is requested.
  void run(std::stop_token stop, const ChangeSink& sink);
  // Any thread: the attached controllers, in the order they came.
  std::vector<ListedDevice> devices() const;

  struct Impl;

 private:
  explicit ControllerInput(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// What is held at this instant, asked of the display on a connection of its own (of Windows'
// key state, there). A key held across a layout change keeps the code it had when first seen
// down, as its release does.
class KeyState {
 public:
  // "input_window_unavailable" when no display opens; Windows always answers.
  static Result<std::unique_ptr<KeyState>> open();
  ~KeyState();
  KeyState(const KeyState&) = delete;
  KeyState& operator=(const KeyState&) = delete;

  // Any thread, one question to the display: the keyboard codes held (1 to 254, side-specific
  // modifiers included), by code.
  std::bitset<256> keys_down();
  // Any thread, one question to the display: the mouse buttons held, by 0 to 4 as in
  // MouseButtonChange.
  std::bitset<5> mouse_buttons_down();
  // Any thread: the keysym name ("a", "F9", "ugrave") that the current layout gives the key of
  // this code at its first level, keypad digits as with Num Lock on; none for a code no key has,
  // and on Windows, which has no keysyms.
  std::optional<std::string> keysym_name(std::uint16_t code);

  struct Impl;

 private:
  explicit KeyState(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace nubrel::platform::input
