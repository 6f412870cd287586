// Debian's xdg-desktop-portal for a test, with the backends the test names (a .portal file each,
// and a portals.conf that prefers them) and no other: on a session bus of the test's own, which
// activates nothing, or in place of the portal of the session bus it is given.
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
// its name on the bus at `bus_address`, in place of any portal there.
class DesktopPortal {
 public:
  DesktopPortal(const std::string& bus_address, const std::filesystem::path& folder,
                const std::vector<PortalBackend>& backends);
  bool running() const { return child_.has_value(); }

 private:
  std::optional<process::Child> child_;
};

}  // namespace nubrel::platform::portal::testing
