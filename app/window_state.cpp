#include "app/window_state.h"

#include <mutex>

#include "base/timeout.h"
#include "platform/files/app_folder.h"

namespace nubrel::app {

namespace {

std::mutex window_save_lock;

// While maximised the normal geometry is kept under the maximised flag. A minimised window
// reports where it was iconified, which is not worth keeping.
std::optional<WindowGeometry> current_geometry(Native& native) {
  auto frame = native.app->window_frame(kMainWindow);
  if (!frame.ok() || frame->minimized) return std::nullopt;
  WindowGeometry geometry{frame->x, frame->y, frame->width, frame->height, frame->maximized};
  if (geometry.maximized) {
    native.window_geometry.with([&](const std::optional<WindowGeometry>& stored) {
      if (!stored) return;
      geometry = WindowGeometry{stored->x, stored->y, stored->width, stored->height, true};
    });
  }
  return geometry;
}

}  // namespace

void on_main_window_event(const std::shared_ptr<Native>& native, const std::shared_ptr<const AppServices>& services,
                          std::string_view label, MainWindowEvent event) {
  if (label != kMainWindow) return;
  switch (event) {
    case MainWindowEvent::moved:
    case MainWindowEvent::resized:
      if (auto geometry = current_geometry(*native)) schedule_window_state_save(native, services, *geometry);
      return;
    case MainWindowEvent::close_requested:
      if (auto geometry = current_geometry(*native)) native->window_geometry.replace(*geometry);
      (void)save_window_state(*native);
      native->app->exit_app(0);
      return;
    case MainWindowEvent::other:
      return;
  }
}

void schedule_window_state_save(const std::shared_ptr<Native>& native,
                                const std::shared_ptr<const AppServices>& services, const WindowGeometry& geometry) {
  native->window_geometry.replace(geometry);
  auto revision = ++native->geometry_revision;
  services->spawn("window-state-saver", window_state_saver(native, services, revision));
}

Task<void> window_state_saver(std::shared_ptr<Native> native, std::shared_ptr<const AppServices> services,
                              std::uint64_t revision) {
  co_await sleep_for(services->timing.window_save_delay);
  if (native->geometry_revision.load() == revision) (void)save_window_state(*native);
}

Status save_window_state(Native& native) {
  std::lock_guard hold(window_save_lock);
  auto geometry = native.window_geometry.copy();
  if (!geometry) return {};
  NUBREL_TRY(auto folder, platform::files::resolve_app_data_dir());
  return write_window_geometry(folder, *geometry);
}

}  // namespace nubrel::app
