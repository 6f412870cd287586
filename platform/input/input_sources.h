// Our input sources: every keyboard key and mouse button of the desktop, whichever window has
// the focus, and every game-controller button. Nothing X11- or SDL-typed crosses this header.
// Devices are named by stable texts: a device node's by-id link, else the device's name, with
// " #2", " #3" ... for later devices of the same text (keyboards, mice), its node path, else its
// GUID (controllers).
#pragma once

#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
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

// 0 left, 1 right, 2 middle, 3 and 4 the two extra buttons.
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

// Keyboards and mice of the X display (an X11 or XWayland session).
class DesktopInput {
 public:
  // "input_window_unavailable" when no display opens; "raw_input_unavailable" when the server
  // has no XInput 2.2 or refuses the selection.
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

// What is held at this instant, asked of the display on a connection of its own. A key held
// across a layout change keeps the code it had when first seen down, as its release does.
class KeyState {
 public:
  // "input_window_unavailable" when no display opens.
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

  struct Impl;

 private:
  explicit KeyState(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace nubrel::platform::input
