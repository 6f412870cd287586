// The application's own icon as the windows and the tray show it.
#pragma once

#include <cstdint>
#include <span>

namespace nubrel::ui {

// Straight (not premultiplied) red, green, blue and alpha, row after row, carried in the executable.
struct WindowIcon {
  int width = 0;
  int height = 0;
  std::span<const std::uint8_t> rgba;
};

WindowIcon default_window_icon();

// The icon's name in the hicolor theme (share/icons/hicolor/SIZE/apps/NAME.png), the desktop
// entry's Icon= and the tray's.
inline constexpr char kIconName[] = "nubrel";

}  // namespace nubrel::ui
