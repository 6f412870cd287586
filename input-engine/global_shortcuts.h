// Key combinations the desktop reports whichever program has the focus, and what it made of them.
// Under Wayland the X display sees keys only while one of its windows has the focus; the desktop
// portal's global shortcuts fill that gap for the combinations it can express.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace nubrel::input_engine {

// One binding's combination: pressed while the desktop reports it active.
struct GlobalShortcut {
  std::string id;
  std::string description;
  std::vector<std::uint16_t> modifiers;
  std::uint16_t code = 0;
  friend bool operator==(const GlobalShortcut&, const GlobalShortcut&) = default;
};

// How keys and mouse buttons reach the engine while another program has the focus.
enum class GlobalKeys {
  display,  // the X display sees them all: an X11 session
  portal,   // keys through the shortcuts the desktop portal took; mouse buttons not at all
  none,     // not at all: a Wayland session without the portal's shortcuts
};

// A shortcut the desktop took: its trigger in force as the desktop words it (empty when it
// assigned none), and whether that is the one asked for.
struct TakenShortcut {
  std::string id;
  std::string trigger;
  bool as_requested = false;
  friend bool operator==(const TakenShortcut&, const TakenShortcut&) = default;
};

struct GlobalShortcutsState {
  GlobalKeys keys = GlobalKeys::display;
  std::vector<TakenShortcut> taken;
  friend bool operator==(const GlobalShortcutsState&, const GlobalShortcutsState&) = default;
};

}  // namespace nubrel::input_engine
