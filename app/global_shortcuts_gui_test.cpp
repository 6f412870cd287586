// The real program in a session that says it is Wayland (the program itself still runs on X11,
// through GDK_BACKEND=x11): Debian's xdg-desktop-portal, with our shortcuts backend behind it, in
// place of the session bus's own portal. The backend's activations of a binding's shortcut make a
// peer in the network's room hear the test microphone; a binding captured in the page changes the
// registration, and the page shows the trigger the desktop gave it instead.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/testing/program.h"
#include "app/testing/sign_in_rooms_fixture.h"
#include "platform/input/testing/shortcuts_backend.h"
#include "platform/input/testing/x_desktop.h"
#include "platform/livekit/testing/python_peer.h"
#include "platform/portal/testing/desktop_portal.h"

namespace {

using namespace std::chrono_literals;
using nubrel::Json;
using nubrel::app::testing::EnvironmentChange;
using nubrel::app::testing::Program;
using nubrel::platform::input::testing::RequestedShortcut;
using nubrel::platform::input::testing::run_tool;
using nubrel::platform::input::testing::ShortcutsBackend;
using nubrel::platform::livekit::testing::PythonPeer;
using nubrel::platform::portal::testing::DesktopPortal;

constexpr char kKeyboard[] = "raw:Virtual core XTEST keyboard";
const std::string kCtrlShiftF9 = "common:16+17+120";
const std::string kCtrlShiftF10 = "common:16+17+121";

bool has_shortcut(const std::vector<RequestedShortcut>& shortcuts, const std::string& id) {
  return std::any_of(shortcuts.begin(), shortcuts.end(), [&](const auto& s) { return s.id == id; });
}

// What tells a lost activation from a lost transmission when the peer heard nothing.
std::string unheard(const std::optional<Json>& heard, const ShortcutsBackend& backend,
                    const Program& program) {
  return (heard ? heard->dump() : "no output") + "; the backend saw " +
         std::to_string(backend.sessions()) + " sessions and " + std::to_string(backend.binds()) +
         " binds; the program printed:\n" + program.output();
}

class WaylandSessionGuiTest : public nubrel::app::testing::SignInRoomsGuiTest {
 protected:
  explicit WaylandSessionGuiTest(const char* probe = NUBREL_SHORTCUTS_PROBE)
      : SignInRoomsGuiTest(probe) {}

  void SetUp() override {
    SignInRoomsGuiTest::SetUp();
    if (IsSkipped()) return;
    if (!std::filesystem::exists("/usr/libexec/xdg-desktop-portal"))
      GTEST_SKIP() << "needs xdg-desktop-portal";
    if (std::getenv("PULSE_SERVER") == nullptr)
      GTEST_SKIP() << "needs the test PulseAudio daemon (scripts/test-env)";
    ASSERT_NE(bus_, nullptr) << "needs a session bus (scripts/test-env)";
    // Ctrl+Shift+F9 for the common push-to-talk and the fourth mouse button for the next network;
    // the set-up screen still comes, where the probe activates the devices.
    const auto app_folder = folder_ / "data" / "com.nubrel.app";
    std::filesystem::create_directories(app_folder);
    std::ofstream(app_folder / "preferences.json") << Json{
        {"setup_completed", false},
        {"bindings",
         {{{"device", kKeyboard}, {"code", 120}, {"modifiers", {16, 17}}, {"action", "common"}},
          {{"device", "raw:Virtual core XTEST pointer"},
           {"code", 0x103},
           {"action", "next"}}}}}.dump();
  }

  // WAYLAND_DISPLAY names no compositor: the program never opens it.
  std::vector<EnvironmentChange> wayland_session() const {
    return {{"XDG_SESSION_TYPE", "wayland"}, {"WAYLAND_DISPLAY", "wayland-nubrel-test"}};
  }

  const char* bus_ = std::getenv("DBUS_SESSION_BUS_ADDRESS");
};

TEST_F(WaylandSessionGuiTest,
       AShortcutsActivationIsHeardInTheRoomAndACapturedBindingIsRegisteredAnew) {
  ShortcutsBackend backend(bus_);
  ASSERT_TRUE(backend.running());
  DesktopPortal portal(bus_, folder_ / "portal", {ShortcutsBackend::backend()});
  ASSERT_TRUE(portal.running());
  backend.assign(kCtrlShiftF10, "Ctrl+Alt+P");

  Program program({}, wayland_session());
  ASSERT_GT(program.pid(), 0);
  auto registered =
      backend.wait_for_bind([](const auto& list) { return has_shortcut(list, kCtrlShiftF9); }, 60s);
  ASSERT_TRUE(registered) << "the program never registered its bindings";
  EXPECT_EQ(*registered,
            (std::vector<RequestedShortcut>{{kCtrlShiftF9, "Common PTT", "CTRL+SHIFT+F9"}}))
      << "a mouse button is no shortcut for the portal";

  ASSERT_TRUE(program.probe("main", "clicked"));
  ASSERT_TRUE(approve_pending_sign_in()) << "no sign-in reached the service";
  ASSERT_TRUE(program.probe("main", "active", 90s)) << "Logistics never became the active network";
  const std::string room = network_named("Logistics").value("id", "");
  ASSERT_FALSE(room.empty());
  auto peer = PythonPeer::start({"follow", "1000", "2"}, livekit_->url,
                                livekit_->join_token("listener", room));
  ASSERT_TRUE(peer.ok());
  auto joined = peer->next_line(30s);
  ASSERT_TRUE(joined && joined->contains("joined")) << (joined ? joined->dump() : "no output");

  backend.activate(kCtrlShiftF9);
  auto heard = peer->next_line(60s);
  ASSERT_TRUE(heard && heard->contains("prominence")) << unheard(heard, backend, program);
  EXPECT_GT((*heard)["prominence"].get<double>(), 100.0) << heard->dump();
  EXPECT_TRUE(program.probe("main", "transmitting", 30s));
  backend.deactivate(kCtrlShiftF9);
  auto quiet = peer->next_line(30s);
  EXPECT_TRUE(quiet && quiet->contains("quiet")) << "the deactivation did not end the transmission";
  ASSERT_TRUE(program.probe("main", "released", 30s));

  ASSERT_TRUE(program.probe("main", "capturing", 30s));
  ASSERT_EQ(run_tool({"xdotool", "key", "ctrl+shift+F10"}), 0);
  auto rebound =
      backend.wait_for_bind([](const auto& list) { return has_shortcut(list, kCtrlShiftF10); });
  ASSERT_TRUE(rebound) << "the captured binding was not registered";
  EXPECT_EQ(*rebound,
            (std::vector<RequestedShortcut>{{kCtrlShiftF10, "Common PTT", "CTRL+SHIFT+F10"}}));
  auto notes = program.probe("main", "notes", 30s);
  ASSERT_TRUE(notes);
  EXPECT_EQ(*notes, (Json{"Desktop shortcut · Ctrl+Alt+P",
                          "Works only while an X11 window has the focus"}));

  backend.activate(kCtrlShiftF10);
  heard = peer->next_line(60s);
  ASSERT_TRUE(heard && heard->contains("prominence")) << unheard(heard, backend, program);
  EXPECT_GT((*heard)["prominence"].get<double>(), 100.0) << heard->dump();
  backend.deactivate(kCtrlShiftF10);
  quiet = peer->next_line(30s);
  EXPECT_TRUE(quiet && quiet->contains("quiet")) << "the deactivation did not end the transmission";
}

class WaylandSessionWithoutShortcutsGuiTest : public WaylandSessionGuiTest {
 protected:
  WaylandSessionWithoutShortcutsGuiTest() : WaylandSessionGuiTest(NUBREL_FALLBACK_PROBE) {}
};

// Debian 12's GNOME: the portal runs, but no backend offers global shortcuts.
TEST_F(WaylandSessionWithoutShortcutsGuiTest,
       TheProgramSaysOnceItFallsBackAndReadsKeysFromTheDisplay) {
  DesktopPortal portal(bus_, folder_ / "portal", {});
  ASSERT_TRUE(portal.running());
  Program program({}, wayland_session());
  ASSERT_GT(program.pid(), 0);
  auto reach = program.probe("main", "reach", 60s);
  ASSERT_TRUE(reach && reach->is_array() && reach->size() == 2)
      << (reach ? reach->dump() : "no answer");
  for (const auto& binding : *reach) EXPECT_EQ(binding["global"], false) << binding.dump();

  ASSERT_TRUE(program.probe("main", "capturing", 30s));
  ASSERT_EQ(run_tool({"xdotool", "key", "F11"}), 0);
  auto captured = program.probe("main", "captured", 30s);
  ASSERT_TRUE(captured);
  EXPECT_EQ((*captured)["code"], 122);
  EXPECT_EQ((*captured)["device"], kKeyboard);

  const auto lines = program.lines();
  EXPECT_EQ(std::count_if(
                lines.begin(), lines.end(),
                [](const std::string& line) {
                  return line.find("Global shortcuts unavailable (global_shortcuts_unavailable)") !=
                         std::string::npos;
                }),
            1);
}

}  // namespace
