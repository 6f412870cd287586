// Debian's xdg-desktop-portal for a test: on a session bus of the test's own, which activates
// nothing, with the backends the test names (a .portal file each, and a portals.conf that prefers
// them) and no other.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/process/child_process.h"

namespace nubrel::platform::portal::testing {

// A dbus-daemon of its own, listening under `folder`.
class TestSessionBus {
 public:
  explicit TestSessionBus(const std::filesystem::path& folder);
  bool running() const { return child_.has_value(); }
  // For DBUS_SESSION_BUS_ADDRESS.
  const std::string& address() const { return address_; }

 private:
  std::string address_;
  std::optional<process::Child> child_;
};

// One backend: its bus name and the org.freedesktop.impl.portal interfaces it implements.
struct PortalBackend {
  std::string name;
  std::string bus_name;
  std::vector<std::string> interfaces;
};

// Started with the desktop "nubrel-test", its files under `folder`; running once the portal owns
// its name on the bus.
class DesktopPortal {
 public:
  DesktopPortal(const TestSessionBus& bus, const std::filesystem::path& folder,
                const std::vector<PortalBackend>& backends);
  bool running() const { return child_.has_value(); }

 private:
  std::optional<process::Child> child_;
};

// Whether `name` has an owner on the bus at `address` within the limit.
bool wait_for_owner(const std::string& address, const std::string& name);

}  // namespace nubrel::platform::portal::testing
