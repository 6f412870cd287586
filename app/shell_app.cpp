#include "app/shell_app.h"

#include <future>
#include <memory>

#include "base/private_library.h"
#include "platform/tray/tray_icon.h"
#include "ui/window_icon.h"

namespace nubrel::app {

namespace {

// A request the event loop drops unrun (it has ended) answers that the window is gone.
class MainAnswer {
 public:
  ~MainAnswer() {
    if (!answered_) promise_.set_value(error(errc::window_not_found));
  }
  void answer(Status status) {
    answered_ = true;
    promise_.set_value(std::move(status));
  }
  std::future<Status> future() { return promise_.get_future(); }

 private:
  std::promise<Status> promise_;
  bool answered_ = false;
};

}  // namespace

Status ShellApp::on_main(std::function<Status(platform::shell::Shell&)> request) {
  if (main_thread_.is_owner()) return request(shell_);
  auto answer = std::make_shared<MainAnswer>();
  std::future<Status> outcome = answer->future();
  shell_.post([this, request = std::move(request), answer = std::move(answer)] { answer->answer(request(shell_)); });
  return outcome.get();
}

void ShellApp::emit(std::string_view name, std::string_view payload_json) { (void)shell_.emit(name, payload_json); }

bool ShellApp::has_window(std::string_view label) { return shell_.has_window(label); }

Result<WindowFrame> ShellApp::window_frame(std::string_view label) {
  NUBREL_TRY(auto state, shell_.window_state(label));
  return WindowFrame{state.x, state.y, static_cast<std::uint32_t>(state.width), static_cast<std::uint32_t>(state.height),
                     state.maximized, state.minimized};
}

Status ShellApp::show(std::string_view label) {
  return on_main([label = std::string(label)](platform::shell::Shell& s) { return s.show(label); });
}
Status ShellApp::hide(std::string_view label) {
  return on_main([label = std::string(label)](platform::shell::Shell& s) { return s.hide(label); });
}
Status ShellApp::focus(std::string_view label) {
  return on_main([label = std::string(label)](platform::shell::Shell& s) { return s.focus(label); });
}
Status ShellApp::unminimize(std::string_view label) {
  return on_main([label = std::string(label)](platform::shell::Shell& s) { return s.unminimize(label); });
}
Status ShellApp::maximize(std::string_view label) {
  return on_main([label = std::string(label)](platform::shell::Shell& s) { return s.maximize(label); });
}
Status ShellApp::center(std::string_view label) {
  return on_main([label = std::string(label)](platform::shell::Shell& s) { return s.center(label); });
}
Status ShellApp::set_position(std::string_view label, std::int32_t x, std::int32_t y) {
  return on_main([label = std::string(label), x, y](platform::shell::Shell& s) { return s.set_position(label, x, y); });
}
Status ShellApp::set_physical_size(std::string_view label, std::uint32_t width, std::uint32_t height) {
  return on_main([label = std::string(label), width, height](platform::shell::Shell& s) {
    return s.set_size(label, static_cast<int>(width), static_cast<int>(height));
  });
}
Status ShellApp::set_logical_size(std::string_view label, double width, double height) {
  return on_main([label = std::string(label), width, height](platform::shell::Shell& s) {
    return s.set_logical_size(label, width, height);
  });
}
Status ShellApp::set_always_on_top(std::string_view label, bool on_top) {
  return on_main([label = std::string(label), on_top](platform::shell::Shell& s) { return s.set_always_on_top(label, on_top); });
}
Status ShellApp::set_resizable(std::string_view label, bool resizable) {
  return on_main([label = std::string(label), resizable](platform::shell::Shell& s) { return s.set_resizable(label, resizable); });
}
Status ShellApp::set_ignore_cursor_events(std::string_view label, bool ignore) {
  return on_main(
      [label = std::string(label), ignore](platform::shell::Shell& s) { return s.set_ignore_cursor_events(label, ignore); });
}

Status ShellApp::create_window(const platform::shell::WindowOptions& options) {
  return on_main([options](platform::shell::Shell& s) { return s.create_window(options); });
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
  const platform::tray::TrayImage image{ui::kIconName,
                                        (program_prefix() / "share/icons/hicolor/256x256/apps").string()};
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
