// Internals shared by the X sources: a display connection that keeps its own X errors, and the
// keyboard layout kept current from Xkb events.
#pragma once

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
// Every X header comes above: Xlib's Status macro would otherwise rename ours.
#undef Status

#include <cstdint>
#include <memory>

#include "platform/input/key_map.h"

namespace nubrel::platform::input::detail {

inline constexpr unsigned kFirstKeycode = 8;  // X keycode 8 is Linux key 0

// Xlib's own handler ends the process on any error; errors of other connections still go to the
// handler that was installed before (GTK's, in the client).
class XConnection {
 public:
  // Nothing when no display opens.
  static std::unique_ptr<XConnection> open();
  ~XConnection();
  XConnection(const XConnection&) = delete;
  XConnection& operator=(const XConnection&) = delete;

  Display* display() const { return display_; }
  // Whether an error came since the last call; waits for the server's answers first.
  bool take_error();

 private:
  explicit XConnection(Display* display) : display_(display) {}
  Display* display_;
};

// The codes of the current layout and group. Only the thread that reads the connection's events
// uses it.
class XkbLayout {
 public:
  explicit XkbLayout(Display* display);
  ~XkbLayout();
  XkbLayout(const XkbLayout&) = delete;
  XkbLayout& operator=(const XkbLayout&) = delete;

  // Takes the event when it is one of the layout's; false for every other event.
  bool handle(const XEvent& event);
  // The code of the key in the current group (see key_map.h); 0 when it has none.
  std::uint16_t code(unsigned keycode) const;
  // The first-level keysym of the first key that has this code; 0 when no key has it.
  std::uint32_t keysym_of_code(std::uint16_t code) const;

 private:
  void reload();
  void follow_group();
  // The first-level keysym of the key in the current group; 0 when it has none.
  std::uint32_t keysym(unsigned keycode) const;

  Display* display_;
  int event_base_ = -1;
  XkbDescPtr keymap_ = nullptr;
  int group_ = 0;
  LayoutCodes codes_{};
};

}  // namespace nubrel::platform::input::detail
