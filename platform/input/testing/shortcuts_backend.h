// The desktop's side of global shortcuts for a test: our org.freedesktop.impl.portal
// .GlobalShortcuts behind the real portal, on a bus of the test's own. It takes every binding,
// assigns each shortcut its preferred trigger unless the test gives another, and presses and
// releases them when the test says.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/portal/testing/desktop_portal.h"

namespace nubrel::platform::input::testing {

struct RequestedShortcut {
  std::string id;
  std::string description;
  std::string preferred_trigger;
  friend bool operator==(const RequestedShortcut&, const RequestedShortcut&) = default;
};

class ShortcutsBackend {
 public:
  static constexpr char kBusName[] = "org.freedesktop.impl.portal.desktop.nubreltest";
  // What a DesktopPortal needs to use it.
  static portal::testing::PortalBackend backend();

  explicit ShortcutsBackend(const std::string& bus_address);
  ~ShortcutsBackend();
  ShortcutsBackend(const ShortcutsBackend&) = delete;
  ShortcutsBackend& operator=(const ShortcutsBackend&) = delete;

  bool running() const { return running_; }

  // The trigger this backend assigns the shortcut from its next binding on; an empty one
  // assigns none.
  void assign(const std::string& id, const std::string& trigger_description);

  // The shortcuts of the latest BindShortcuts, once `done` holds for them within the limit.
  std::optional<std::vector<RequestedShortcut>> wait_for_bind(
      const std::function<bool(const std::vector<RequestedShortcut>&)>& done,
      std::chrono::seconds limit = std::chrono::seconds(20));
  // How many sessions were made, and how many BindShortcuts came.
  int sessions() const;
  int binds() const;

  // Signals of the latest session, any id the test likes.
  void activate(const std::string& id);
  void deactivate(const std::string& id);
  void change_trigger(const std::string& id, const std::string& trigger_description);

  struct Service;

 private:
  std::unique_ptr<Service> service_;
  bool running_ = false;
};

}  // namespace nubrel::platform::input::testing
