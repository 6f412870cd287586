#include "ui/window_icon.h"

#include <cstddef>

namespace nubrel::ui {

extern const std::uint8_t kWindowIconPixels[];
extern const std::size_t kWindowIconPixelsSize;

WindowIcon default_window_icon() {
  return WindowIcon{256, 256, std::span<const std::uint8_t>(kWindowIconPixels, kWindowIconPixelsSize)};
}

}  // namespace nubrel::ui
