// An application handle that records every request as one line of text ("show main") and can
// make chosen requests fail, for tests of the window, tray and overlay logic.
#pragma once

#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_handle.h"

namespace nubrel::app::testing {

class RecordingApp final : public AppHandle {
 public:
  RecordingApp() : windows_{kMainWindow, kOverlayWindow} {}

  // Requests whose line starts with `prefix` fail with "shell_error".
  void fail(std::string prefix) { failing_.insert(std::move(prefix)); }
  void remove_window(const std::string& label) { windows_.erase(label); }
  void set_monitors(Result<std::vector<MonitorRect>> monitors) { monitors_ = std::move(monitors); }
  void set_frame(const std::string& label, Result<WindowFrame> frame) { frames_.insert_or_assign(label, frame); }

  std::vector<std::string> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  void clear() {
    std::lock_guard lock(mutex_);
    requests_.clear();
  }
  std::vector<RecordingEventSink::Event> events() const { return events_.events(); }
  std::vector<RecordingEventSink::Event> events_named(std::string_view name) const {
    return events_.events_named(name);
  }
  std::function<void(std::string_view)>& tray_handler() { return tray_handler_; }

  void emit(std::string_view name, std::string_view payload_json) override { events_.emit(name, payload_json); }
  bool has_window(std::string_view label) override { return windows_.contains(std::string(label)); }
  Result<WindowFrame> window_frame(std::string_view label) override {
    auto found = frames_.find(std::string(label));
    if (found == frames_.end()) return error("window_not_found");
    return found->second;
  }
  Status show(std::string_view label) override { return request("show", label); }
  Status hide(std::string_view label) override { return request("hide", label); }
  Status focus(std::string_view label) override { return request("focus", label); }
  Status unminimize(std::string_view label) override { return request("unminimize", label); }
  Status maximize(std::string_view label) override { return request("maximize", label); }
  Status center(std::string_view label) override { return request("center", label); }
  Status set_position(std::string_view label, std::int32_t x, std::int32_t y) override {
    return request("set_position", label, x, y);
  }
  Status set_physical_size(std::string_view label, std::uint32_t width, std::uint32_t height) override {
    return request("set_physical_size", label, width, height);
  }
  Status set_logical_size(std::string_view label, double width, double height) override {
    return request("set_logical_size", label, width, height);
  }
  Status set_always_on_top(std::string_view label, bool on_top) override {
    return request("set_always_on_top", label, on_top);
  }
  Status set_resizable(std::string_view label, bool resizable) override {
    return request("set_resizable", label, resizable);
  }
  Status set_ignore_cursor_events(std::string_view label, bool ignore) override {
    return request("set_ignore_cursor_events", label, ignore);
  }
  Status create_window(const platform::shell::WindowOptions& options) override {
    auto status = request("create_window", options.label, options.url, options.transparent);
    if (status.ok()) windows_.insert(options.label);
    return status;
  }
  Result<std::vector<MonitorRect>> monitors() override { return monitors_; }
  Status create_tray(const TrayMenu& menu, std::function<void(std::string_view)> on_item) override {
    std::string line = "create_tray " + menu.tooltip;
    for (const auto& item : menu.items) line += " " + item.id + "=" + item.label;
    tray_handler_ = std::move(on_item);
    return record(line);
  }
  void exit_app(int code) override { (void)record("exit_app " + std::to_string(code)); }

 private:
  template <class... Values>
  Status request(std::string_view name, std::string_view label, const Values&... values) {
    std::ostringstream line;
    line << name << ' ' << label;
    ((line << ' ' << std::boolalpha << values), ...);
    if (!has_window(label) && name != "create_window") return error("window_not_found");
    return record(line.str());
  }

  Status record(const std::string& line) {
    std::lock_guard lock(mutex_);
    requests_.push_back(line);
    for (const auto& prefix : failing_) {
      if (line.starts_with(prefix)) return error("shell_error");
    }
    return {};
  }

  mutable std::mutex mutex_;
  std::set<std::string, std::less<>> windows_;
  std::set<std::string> failing_;
  std::map<std::string, Result<WindowFrame>> frames_;
  Result<std::vector<MonitorRect>> monitors_ = std::vector<MonitorRect>{{0, 0, 1920, 1080}};
  std::vector<std::string> requests_;
  RecordingEventSink events_;
  std::function<void(std::string_view)> tray_handler_;
};

}  // namespace nubrel::app::testing
