// What the application core needs of the desktop shell: events to every page, windows by label,
// monitors, the tray and the event loop. The shell adapter fills it; tests record it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/event_sink.h"
#include "base/page_names.h"
#include "base/result.h"
#include "platform/shell/window_options.h"

namespace nubrel::app {

struct MonitorRect {
  std::int32_t x = 0;  // physical pixels
  std::int32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  friend bool operator==(const MonitorRect&, const MonitorRect&) = default;
};

// Outer position and inner size in physical pixels.
struct WindowFrame {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool maximized = false;
  bool minimized = false;
};

struct TrayItem {
  std::string id;
  std::string label;
};

struct TrayMenu {
  std::string tooltip;
  std::vector<TrayItem> items;
};

class AppHandle : public EventSink {
 public:
  // Window requests answer "window_not_found" for an unknown label; main thread only, except
  // has_window, which any thread may ask.
  virtual bool has_window(std::string_view label) = 0;
  virtual Result<WindowFrame> window_frame(std::string_view label) = 0;
  virtual Status show(std::string_view label) = 0;
  virtual Status hide(std::string_view label) = 0;
  virtual Status focus(std::string_view label) = 0;
  virtual Status unminimize(std::string_view label) = 0;
  virtual Status maximize(std::string_view label) = 0;
  virtual Status center(std::string_view label) = 0;
  virtual Status set_position(std::string_view label, std::int32_t x, std::int32_t y) = 0;
  virtual Status set_physical_size(std::string_view label, std::uint32_t width, std::uint32_t height) = 0;
  virtual Status set_logical_size(std::string_view label, double width, double height) = 0;
  virtual Status set_always_on_top(std::string_view label, bool on_top) = 0;
  virtual Status set_resizable(std::string_view label, bool resizable) = 0;
  virtual Status set_ignore_cursor_events(std::string_view label, bool ignore) = 0;
  // Logical pixels, with the flags of a configured window.
  virtual Status create_window(const platform::shell::WindowOptions& options) = 0;
  virtual Result<std::vector<MonitorRect>> monitors() = 0;
  virtual Status create_tray(const TrayMenu& menu, std::function<void(std::string_view item)> on_item) = 0;
  virtual void exit_app(int code) = 0;
};

}  // namespace nubrel::app
