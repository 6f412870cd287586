// The application handle over our desktop shell. Window requests are the shell's own, main
// thread only: a task that needs one posts it there and awaits the answer (base/posted_call.h).
#pragma once

#include <string>

#include "app/app_handle.h"
#include "base/thread_check.h"
#include "platform/shell/shell.h"

namespace nubrel::app {

class ShellApp final : public AppHandle {
 public:
  // Built on the main thread.
  ShellApp(platform::shell::Shell& shell, std::string app_id) : shell_(shell), app_id_(std::move(app_id)) {}

  void emit(std::string_view name, std::string_view payload_json) override;
  bool has_window(std::string_view label) override;
  Result<WindowFrame> window_frame(std::string_view label) override;
  Status show(std::string_view label) override;
  Status hide(std::string_view label) override;
  Status focus(std::string_view label) override;
  Status unminimize(std::string_view label) override;
  Status maximize(std::string_view label) override;
  Status center(std::string_view label) override;
  Status set_position(std::string_view label, std::int32_t x, std::int32_t y) override;
  Status set_physical_size(std::string_view label, std::uint32_t width, std::uint32_t height) override;
  Status set_logical_size(std::string_view label, double width, double height) override;
  Status set_always_on_top(std::string_view label, bool on_top) override;
  Status set_resizable(std::string_view label, bool resizable) override;
  Status set_ignore_cursor_events(std::string_view label, bool ignore) override;
  Status create_window(const platform::shell::WindowOptions& options) override;
  Result<std::vector<MonitorRect>> monitors() override;
  Status create_tray(const TrayMenu& menu, std::function<void(std::string_view)> on_item) override;
  void exit_app(int code) override;

 private:
  platform::shell::Shell& shell_;
  std::string app_id_;
  ThreadCheck main_thread_;
};

}  // namespace nubrel::app
