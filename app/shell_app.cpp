#include "app/shell_app.h"

#include <memory>

#include "platform/libraries/private_library.h"
#include "platform/tray/tray_icon.h"
#include "ui/window_icon.h"

namespace nubrel::app {

void ShellApp::emit(std::string_view name, std::string_view payload_json) { (void)shell_.emit(name, payload_json); }

bool ShellApp::has_window(std::string_view label) { return shell_.has_window(label); }

Result<WindowFrame> ShellApp::window_frame(std::string_view label) {
  NUBREL_TRY(auto state, shell_.window_state(label));
  return WindowFrame{state.x, state.y, static_cast<std::uint32_t>(state.width), static_cast<std::uint32_t>(state.height),
                     state.maximized, state.minimized};
}

Status ShellApp::show(std::string_view label) { return shell_.show(label); }
Status ShellApp::hide(std::string_view label) { return shell_.hide(label); }
Status ShellApp::focus(std::string_view label) { return shell_.focus(label); }
Status ShellApp::unminimize(std::string_view label) { return shell_.unminimize(label); }
Status ShellApp::maximize(std::string_view label) { return shell_.maximize(label); }
Status ShellApp::center(std::string_view label) { return shell_.center(label); }
Status ShellApp::set_position(std::string_view label, std::int32_t x, std::int32_t y) {
  return shell_.set_position(label, x, y);
}
Status ShellApp::set_physical_size(std::string_view label, std::uint32_t width,
                                   std::uint32_t height) {
  return shell_.set_size(label, static_cast<int>(width), static_cast<int>(height));
}
Status ShellApp::set_logical_size(std::string_view label, double width, double height) {
  return shell_.set_logical_size(label, width, height);
}
Status ShellApp::set_always_on_top(std::string_view label, bool on_top) {
  return shell_.set_always_on_top(label, on_top);
}
Status ShellApp::set_resizable(std::string_view label, bool resizable) {
  return shell_.set_resizable(label, resizable);
}
Status ShellApp::set_ignore_cursor_events(std::string_view label, bool ignore) {
  return shell_.set_ignore_cursor_events(label, ignore);
}

Status ShellApp::create_window(const platform::shell::WindowOptions& options) {
  return shell_.create_window(options);
}

Result<std::vector<MonitorRect>> ShellApp::monitors() {
  NUBREL_TRY(auto found, shell_.monitors());
  std::vector<MonitorRect> rects;
  for (const auto& monitor : found) {
    rects.push_back({monitor.x, monitor.y, static_cast<std::uint32_t>(monitor.width),
                     static_cast<std::uint32_t>(monitor.height)});
  }
  return rects;
}

Status ShellApp::create_tray(const TrayMenu& menu, std::function<void(std::string_view)> on_item) {
  std::vector<platform::tray::MenuItem> items;
  for (const auto& item : menu.items) items.push_back({item.id, item.label});
  // The largest of the themed icons the build and the package lay out beside the program.
  const auto icons = platform::libraries::program_prefix() / "share/icons/hicolor/256x256/apps";
  const platform::tray::TrayImage image{ui::kIconName, icons.string()};
  return platform::tray::create_tray_icon(app_id_, menu.tooltip, image, items, std::move(on_item));
}

void ShellApp::exit_app(int code) {
  // An update that handed over to an installer ends the client from its task.
  if (main_thread_.is_owner()) {
    shell_.exit(code);
  } else {
    shell_.post([this, code] { shell_.exit(code); });
  }
}

}  // namespace nubrel::app
