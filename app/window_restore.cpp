#include "app/window_restore.h"

#include <algorithm>

namespace nubrel::app {

namespace {

bool shows_enough(const MonitorRect& monitor, std::int64_t x, std::int64_t y, std::int64_t width,
                  std::int64_t height) {
  std::int64_t overlap_x = std::min<std::int64_t>(monitor.x + std::int64_t{monitor.width}, x + width) -
                           std::max<std::int64_t>(monitor.x, x);
  std::int64_t overlap_y = std::min<std::int64_t>(monitor.y + std::int64_t{monitor.height}, y + height) -
                           std::max<std::int64_t>(monitor.y, y);
  return overlap_x >= kMinVisibleOverlap && overlap_y >= kMinVisibleOverlap;
}

}  // namespace

std::vector<RestoreRequest> plan_window_restore(const WindowGeometry& saved,
                                                const std::vector<MonitorRect>& monitors) {
  // The enlarged size, not the saved one, decides whether the window is visible.
  std::uint32_t width = std::max(saved.width, kMinRestoreWidth);
  std::uint32_t height = std::max(saved.height, kMinRestoreHeight);
  std::vector<RestoreRequest> requests{restore::Size{width, height}};
  bool visible = std::any_of(monitors.begin(), monitors.end(), [&](const MonitorRect& monitor) {
    return shows_enough(monitor, saved.x, saved.y, width, height);
  });
  if (visible) {
    requests.push_back(restore::Position{saved.x, saved.y});
  } else {
    requests.push_back(restore::Center{});
  }
  if (saved.maximized) requests.push_back(restore::Maximize{});
  return requests;
}

std::vector<MonitorRect> collect_monitor_positions(AppHandle& app) {
  auto monitors = app.monitors();
  return monitors.ok() ? *monitors : std::vector<MonitorRect>{};
}

void restore_main_window(AppHandle& app, const WindowGeometry& saved) {
  // The size is applied before the monitors are asked for, as the plan's first request.
  auto size = std::get<restore::Size>(plan_window_restore(saved, {}).front());
  (void)app.set_physical_size(kMainWindow, size.width, size.height);
  auto plan = plan_window_restore(saved, collect_monitor_positions(app));
  for (const auto& request : std::vector(plan.begin() + 1, plan.end())) {
    std::visit(
        [&](const auto& step) {
          using Step = std::decay_t<decltype(step)>;
          if constexpr (std::is_same_v<Step, restore::Position>) {
            (void)app.set_position(kMainWindow, step.x, step.y);
          } else if constexpr (std::is_same_v<Step, restore::Center>) {
            (void)app.center(kMainWindow);
          } else if constexpr (std::is_same_v<Step, restore::Maximize>) {
            (void)app.maximize(kMainWindow);
          }
        },
        request);
  }
}

}  // namespace nubrel::app
