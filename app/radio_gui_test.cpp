// The real program against the local service, livekit-server and real FFmpeg: a tone made by
// FFmpeg is imported through the radio console's file chooser, played with "Play now", and a
// peer in the station's room hears it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/testing/program.h"
#include "app/testing/shell_output.h"
#include "app/testing/sign_in_rooms_fixture.h"
#include "platform/input/testing/x_desktop.h"
#include "platform/livekit/testing/livekit_server.h"
#include "platform/livekit/testing/python_peer.h"

namespace {

using namespace std::chrono_literals;
using nubrel::app::testing::Program;
using nubrel::app::testing::shell_output;
using nubrel::platform::livekit::testing::PythonPeer;
using nubrel::platform::input::testing::run_tool;

constexpr char kEscadre[] = "0b9a7c52-7d4e-4f0e-8a55-6f1b2a3c4d01";

// The visible windows, each with its area in pixels.
std::vector<std::pair<std::string, long>> visible_windows() {
  std::vector<std::pair<std::string, long>> windows;
  std::istringstream ids(shell_output("xdotool search --onlyvisible --classname '.*'"));
  for (std::string id; std::getline(ids, id);) {
    if (id.empty()) continue;
    const std::string geometry = shell_output("xdotool getwindowgeometry " + id);
    long width = 0, height = 0;
    if (auto at = geometry.find("Geometry: "); at != std::string::npos) {
      std::sscanf(geometry.c_str() + at + 10, "%ldx%ld", &width, &height);
    }
    windows.emplace_back(id, width * height);
  }
  return windows;
}

// The largest visible window that was not there before and is not the program's main window:
// the file chooser, whether the program or the desktop portal shows it. Toolkits keep tiny
// helper windows mapped beside their real ones.
std::optional<std::string> chooser_window(const std::string& before, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    const std::string main = shell_output("xdotool search --onlyvisible --name '^NUBREL$'");
    std::optional<std::pair<std::string, long>> largest;
    for (const auto& window : visible_windows()) {
      const bool known = ("\n" + before + "\n" + main + "\n").find("\n" + window.first + "\n") != std::string::npos;
      if (!known && window.second > 10000 && (!largest || window.second > largest->second)) largest = window;
    }
    if (largest) return largest->first;
    std::this_thread::sleep_for(100ms);
  }
  return std::nullopt;
}

bool still_visible(const std::string& window) {
  std::istringstream visible(shell_output("xdotool search --onlyvisible --classname '.*'"));
  for (std::string id; std::getline(visible, id);) {
    if (id == window) return true;
  }
  return false;
}

// Types the path into the chooser's location entry, as a person does, and opens it.
bool choose_in(const std::string& window, const std::filesystem::path& file) {
  if (run_tool({"xdotool", "windowfocus", "--sync", window}) != 0) return false;
  if (run_tool({"xdotool", "key", "--delay", "100", "ctrl+l"}) != 0) return false;
  // The entry's completion swallows keys typed before it is ready, and between quick keys.
  std::this_thread::sleep_for(500ms);
  if (run_tool({"xdotool", "type", "--delay", "120", file.string()}) != 0) return false;
  // A Return that comes while the completion is still busy is lost: press it until the chooser goes.
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (std::chrono::steady_clock::now() < deadline) {
    if (run_tool({"xdotool", "windowfocus", "--sync", window}) != 0 || run_tool({"xdotool", "key", "Return"}) != 0) {
      return !still_visible(window);
    }
    for (int check = 0; check < 20; ++check) {
      if (!still_visible(window)) return true;
      std::this_thread::sleep_for(100ms);
    }
  }
  return false;
}

class RadioGuiTest : public nubrel::app::testing::SignInRoomsGuiTest {
 protected:
  RadioGuiTest() : SignInRoomsGuiTest(NUBREL_RADIO_PROBE) {}

  void SetUp() override {
    SignInRoomsGuiTest::SetUp();
    if (IsSkipped()) return;
    tone_ = folder_ / "radio-tone.wav";
    ASSERT_EQ(run_tool({"ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=1000:sample_rate=48000:duration=30",
                        "-ac", "2", tone_.string()}),
              0)
        << "FFmpeg made no tone";
  }

  // The voice network the station broadcasts into; its room is named by its id.
  std::string station_room() {
    const nubrel::Json stations = control("GET", "/control/state").value("stations", nubrel::Json::object());
    return stations.contains(kEscadre) ? stations[kEscadre].value("network_id", "") : "";
  }

  std::filesystem::path tone_;
};

TEST_F(RadioGuiTest, APeerInTheRadioRoomHearsAnImportedFilePlayedFromTheConsole) {
  const std::string before = shell_output("xdotool search --onlyvisible --classname '.*'");
  Program program;
  ASSERT_GT(program.pid(), 0);
  ASSERT_TRUE(program.probe("main", "clicked"));
  ASSERT_TRUE(approve_pending_sign_in()) << "no sign-in reached the service";
  ASSERT_TRUE(program.probe("main", "shell", 60s)) << "the page stayed before its main shell";
  ASSERT_TRUE(program.probe("main", "choosing", 30s)) << "the radio console never offered the file chooser";

  auto window = chooser_window(before, 30s);
  ASSERT_TRUE(window) << "no file chooser appeared";
  ASSERT_TRUE(choose_in(*window, tone_));
  auto imported = program.probe("main", "imported", 60s);
  ASSERT_TRUE(imported) << program.wait_for("probe main import-failed", 1s).value_or("the file never reached the library");
  EXPECT_EQ((*imported)["duration"], "0:30");

  auto on_air = program.probe("main", "on-air", 60s);
  ASSERT_TRUE(on_air) << program.wait_for("probe main play-failed", 1s).value_or("the station never went on air");

  const std::string room = station_room();
  ASSERT_FALSE(room.empty());
  auto peer = PythonPeer::start({"listen", "1000", "2"}, livekit_->url, livekit_->join_token("listener", room));
  ASSERT_TRUE(peer.ok());
  auto joined = peer->next_line(30s);
  ASSERT_TRUE(joined && joined->contains("joined")) << (joined ? joined->dump() : "no output");
  auto verdict = peer->next_line(60s);
  ASSERT_TRUE(verdict && verdict->contains("prominence")) << (verdict ? verdict->dump() : "no output");
  EXPECT_GT((*verdict)["prominence"].get<double>(), 100.0) << verdict->dump();
  EXPECT_TRUE(program.probe("main", "tx-level", 30s)) << "the console never showed the level being sent";
}

}  // namespace
