// Putting the main window back where it was: at least 720 x 540, at its saved position only
// when enough of it lies on one monitor, maximised last.
#pragma once

#include <cstdint>
#include <variant>
#include <vector>

#include "app/app_handle.h"
#include "app/window_geometry.h"

namespace nubrel::app {

inline constexpr std::uint32_t kMinRestoreWidth = 720;
inline constexpr std::uint32_t kMinRestoreHeight = 540;
inline constexpr std::int64_t kMinVisibleOverlap = 64;

namespace restore {
struct Size {
  std::uint32_t width, height;
  friend bool operator==(const Size&, const Size&) = default;
};
struct Position {
  std::int32_t x, y;
  friend bool operator==(const Position&, const Position&) = default;
};
struct Center {
  friend bool operator==(const Center&, const Center&) = default;
};
struct Maximize {
  friend bool operator==(const Maximize&, const Maximize&) = default;
};
}  // namespace restore

using RestoreRequest = std::variant<restore::Size, restore::Position, restore::Center, restore::Maximize>;

std::vector<RestoreRequest> plan_window_restore(const WindowGeometry& saved,
                                                const std::vector<MonitorRect>& monitors);

// Each monitor's position and size in physical pixels, in the shell's order; none when the shell
// cannot list them.
std::vector<MonitorRect> collect_monitor_positions(AppHandle& app);

// Every request is tried; a failed one does not stop the next.
void restore_main_window(AppHandle& app, const WindowGeometry& saved);

}  // namespace nubrel::app
