#include "platform/portal/testing/desktop_portal.h"

#include <gio/gio.h>

#include <chrono>
#include <fstream>
#include <thread>

namespace nubrel::platform::portal::testing {

namespace {

using namespace std::chrono_literals;

constexpr auto kStartLimit = 20s;
constexpr char kPortalProgram[] = "/usr/libexec/xdg-desktop-portal";
constexpr char kDesktop[] = "nubrel-test";

GDBusConnection* connect(const std::string& address) {
  auto flags = static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                 G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
  return g_dbus_connection_new_for_address_sync(address.c_str(), flags, nullptr, nullptr, nullptr);
}

template <class Done>
bool wait_until(Done done) {
  auto deadline = std::chrono::steady_clock::now() + kStartLimit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

// The process that owns the name now; -1 while nobody does.
int owner_pid(GDBusConnection* connection, const std::string& name) {
  GVariant* reply = g_dbus_connection_call_sync(
      connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
      "GetConnectionUnixProcessID", g_variant_new("(s)", name.c_str()), G_VARIANT_TYPE("(u)"),
      G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
  if (reply == nullptr) return -1;
  guint32 pid = 0;
  g_variant_get(reply, "(u)", &pid);
  g_variant_unref(reply);
  return static_cast<int>(pid);
}

// Whether process `pid` owns `name` on the bus at `address` within the limit.
bool wait_for_owner(const std::string& address, const std::string& name, int pid) {
  GDBusConnection* connection = connect(address);
  if (connection == nullptr) return false;
  bool owned = wait_until([&] { return owner_pid(connection, name) == pid; });
  g_dbus_connection_close_sync(connection, nullptr, nullptr);
  g_object_unref(connection);
  return owned;
}

std::string joined(const std::vector<std::string>& parts) {
  std::string text;
  for (const auto& part : parts) text += part + ";";
  return text;
}

}  // namespace

TestSessionBus::TestSessionBus(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  const auto socket = folder / "bus";
  address_ = "unix:path=" + socket.string();
  const auto config = folder / "bus.conf";
  std::ofstream(config)
      << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
         " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
         "<busconfig><type>session</type><listen>"
      << address_ << "</listen>"
      << "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
         "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
  auto child =
      process::Child::start({"dbus-daemon", {"--nofork", "--config-file=" + config.string()}});
  if (!child.ok()) return;
  child_.emplace(std::move(*child));
  bool up = wait_until([&] {
    GDBusConnection* connection = connect(address_);
    if (connection == nullptr) return false;
    g_dbus_connection_close_sync(connection, nullptr, nullptr);
    g_object_unref(connection);
    return true;
  });
  if (!up) child_.reset();
}

DesktopPortal::DesktopPortal(const std::string& bus_address, const std::filesystem::path& folder,
                             const std::vector<PortalBackend>& backends) {
  // Debian 12's portal reads its backends from XDG_DESKTOP_PORTAL_DIR and picks them by UseIn;
  // later ones read portals.conf from XDG_CONFIG_DIRS.
  const auto portals = folder / "share/xdg-desktop-portal/portals";
  const auto config = folder / "config/xdg-desktop-portal";
  std::filesystem::create_directories(portals);
  std::filesystem::create_directories(config);
  std::string preferred;
  for (const auto& backend : backends) {
    std::ofstream(portals / (backend.name + ".portal"))
        << "[portal]\nDBusName=" << backend.bus_name
        << "\nInterfaces=" << joined(backend.interfaces) << "\nUseIn=" << kDesktop << "\n";
    preferred += backend.name + ";";
  }
  std::ofstream(config / "portals.conf")
      << "[preferred]\ndefault=" << (preferred.empty() ? "none" : preferred) << "\n";
  auto child = process::Child::start(
      {"env",
       {"DBUS_SESSION_BUS_ADDRESS=" + bus_address, std::string("XDG_CURRENT_DESKTOP=") + kDesktop,
        "XDG_DESKTOP_PORTAL_DIR=" + portals.string(),
        "XDG_DATA_DIRS=" + (folder / "share").string() + ":/usr/local/share:/usr/share",
        "XDG_CONFIG_DIRS=" + (folder / "config").string() + ":/etc/xdg",
        "XDG_CONFIG_HOME=" + (folder / "config").string(), kPortalProgram, "--replace"}});
  if (!child.ok()) return;
  child_.emplace(std::move(*child));
  if (!wait_for_owner(bus_address, "org.freedesktop.portal.Desktop", child_->pid())) child_.reset();
}

}  // namespace nubrel::platform::portal::testing
