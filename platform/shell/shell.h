// Our desktop shell: windows by label with a web view each, the app scheme serving the page, the
// command bridge, events to every page and the opener; single_instance.h keeps second starts
// out. Nothing GTK- or WebKit-typed crosses this header.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "platform/shell/command_call.h"
#include "platform/shell/window_options.h"

namespace nubrel::platform::shell {

struct ShellConfig {
  std::string app_id;
  std::string scheme;  // the app origin is scheme://host
  std::string host;
  std::vector<WindowOptions> windows;  // created in this order before set-up
  // Any thread; the request path with its query ("/index.html?overlay=1").
  std::function<std::optional<SchemeResponse>(std::string_view path)> serve;
  std::function<bool(std::string_view name, std::string_view window_label, bool local_origin)>
      admit;
  std::function<bool(std::string_view url)> opener_allows;
  // Every window's icon: straight RGBA rows, data that outlives the shell (the executable's own).
  int icon_width = 0;
  int icon_height = 0;
  std::span<const std::uint8_t> icon_rgba;
  bool devtools = false;
  bool console_to_stdout = false;
  std::vector<std::string> document_end_scripts;
  bool window_state_command = false;  // "plugin:test|window_state", for test builds
  // Test builds: each of the shell's own commands, as it runs, with the window that called it.
  std::function<void(std::string_view window_label, std::string_view name)> on_builtin_command;
};

enum class WindowEvent { close_requested, moved, resized };

class Shell;

struct ShellCallbacks {
  // Once, on the main thread, after the windows exist and before any command or event.
  std::function<Status(Shell&)> setup;
  // A page call that is not one of the shell's own; false when no command has that name.
  std::function<bool(const CommandCall&)> invoke;
  // Closing a window without a handler closes it; closing "main" without one quits.
  std::function<void(std::string_view label, WindowEvent event)> window_event;
};

struct WindowState {
  std::string title;
  bool visible = false;
  bool skip_taskbar = false;
  bool keep_above = false;
  bool decorated = true;
  bool maximized = false;
  bool minimized = false;
  bool resizable = true;
  int x = 0, y = 0, width = 0, height = 0;  // physical pixels
};

struct MonitorGeometry {
  int x = 0, y = 0, width = 0, height = 0;  // physical pixels
};

class Shell {
 public:
  explicit Shell(ShellConfig config);
  ~Shell();
  Shell(const Shell&) = delete;
  Shell& operator=(const Shell&) = delete;

  // Runs the event loop until exit() and gives its exit code. A failed set-up ends the run with
  // "Failed to setup app: <error>".
  // Fails when the application cannot be registered.
  Result<int> run(int argc, char** argv, ShellCallbacks callbacks);

  // Any thread; tasks run on the main thread in the order they were posted.
  void post(std::function<void()> task);
  // Any thread; fails with "invalid_event_name" for names outside [A-Za-z0-9-/:_].
  Status emit(std::string_view event, std::string_view payload_json);

  // Main thread only, once the loop runs; "window_exists" when the label is taken.
  Status create_window(const WindowOptions& options);

  // Main thread only; "window_not_found" for an unknown label.
  Status show(std::string_view label);
  Status hide(std::string_view label);
  Status focus(std::string_view label);
  Status unminimize(std::string_view label);
  Status maximize(std::string_view label);
  Status set_position(std::string_view label, int x, int y);
  Status set_size(std::string_view label, int width, int height);  // physical pixels
  Status set_logical_size(std::string_view label, double width, double height);
  Status set_always_on_top(std::string_view label, bool on_top);
  Status set_ignore_cursor_events(std::string_view label, bool ignore);
  Status set_resizable(std::string_view label, bool resizable);
  // Centres the window on the monitor it is on.
  Status center(std::string_view label);
  // Any thread.
  bool has_window(std::string_view label) const;
  // Main thread only.
  Result<WindowState> window_state(std::string_view label) const;
  // Main thread only; in the display's order.
  Result<std::vector<MonitorGeometry>> monitors() const;

  // Hands a web, mail or telephone address to the system's handler; never through a shell.
  Status open_url(std::string_view url);

  void exit(int code);

  // Main thread, once run() has returned: ends the pages' web processes now, which otherwise wait
  // on this process to end, as they would on a program that replaces it in place.
  void end_web_processes();

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace nubrel::platform::shell
