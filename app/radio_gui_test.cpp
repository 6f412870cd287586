// The real program against the local service, livekit-server and real FFmpeg: a tone made by
// FFmpeg is imported through the radio console's file chooser, played with "Play now", and a
// peer in the station's room hears it.
// Not in the build yet: it waits for the native radio commands and the radio broadcast.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "app/testing/program.h"
#include "app/testing/shell_output.h"
#include "app/testing/sign_in_fixture.h"
#include "platform/input/testing/x_desktop.h"
#include "platform/livekit/testing/livekit_server.h"
#include "platform/livekit/testing/python_peer.h"

namespace {

using namespace std::chrono_literals;
using nubrel::app::testing::Program;
using nubrel::app::testing::shell_output;
using nubrel::platform::livekit::testing::LivekitServer;
using nubrel::platform::livekit::testing::PythonPeer;
using nubrel::platform::input::testing::run_tool;

constexpr char kEscadre[] = "0b9a7c52-7d4e-4f0e-8a55-6f1b2a3c4d01";

std::optional<nubrel::Json> probe_within(Program& program, const std::string& key, std::chrono::seconds limit) {
  const std::string prefix = "probe main " + key + " ";
  auto line = program.wait_for(prefix, limit);
  if (!line) return std::nullopt;
  return nubrel::Json::parse(line->substr(line->find(prefix) + prefix.size()), nullptr, false);
}

// A visible window that is not the program's main window: the file chooser, whether the program
// or the desktop portal shows it.
std::optional<std::string> chooser_window(std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    const std::string main = shell_output("xdotool search --onlyvisible --name '^NUBREL$'");
    std::istringstream visible(shell_output("xdotool search --onlyvisible --classname '.*'"));
    for (std::string id; std::getline(visible, id);) {
      if (!id.empty() && main.find(id) == std::string::npos) return id;
    }
    std::this_thread::sleep_for(100ms);
  }
  return std::nullopt;
}

// Types the path into the chooser's location entry, as a person does, and opens it.
bool choose_in(const std::string& window, const std::filesystem::path& file) {
  if (run_tool({"xdotool", "windowfocus", "--sync", window}) != 0) return false;
  if (run_tool({"xdotool", "key", "--delay", "100", "ctrl+l"}) != 0) return false;
  // The entry's completion swallows keys typed before it is ready, and between quick keys.
  std::this_thread::sleep_for(500ms);
  if (run_tool({"xdotool", "type", "--delay", "120", file.string()}) != 0) return false;
  return run_tool({"xdotool", "key", "Return"}) == 0;
}

class RadioGuiTest : public nubrel::app::testing::SignInGuiTest {
 protected:
  RadioGuiTest() : SignInGuiTest(NUBREL_RADIO_PROBE) {}

  void SetUp() override {
    SignInGuiTest::SetUp();
    if (IsSkipped()) return;
    livekit_ = LivekitServer::from_environment();
    if (!livekit_) GTEST_SKIP() << "needs the local livekit-server (scripts/test-env)";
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

  std::optional<LivekitServer> livekit_;
  std::filesystem::path tone_;
};

TEST_F(RadioGuiTest, APeerInTheRadioRoomHearsAnImportedFilePlayedFromTheConsole) {
  Program program;
  ASSERT_GT(program.pid(), 0);
  ASSERT_TRUE(program.probe("main", "clicked"));
  ASSERT_TRUE(approve_pending_sign_in()) << "no sign-in reached the service";
  ASSERT_TRUE(probe_within(program, "shell", 60s)) << "the page stayed before its main shell";
  ASSERT_TRUE(probe_within(program, "choosing", 30s)) << "the radio console never offered the file chooser";

  auto window = chooser_window(30s);
  ASSERT_TRUE(window) << "no file chooser appeared";
  ASSERT_TRUE(choose_in(*window, tone_));
  auto imported = probe_within(program, "imported", 60s);
  ASSERT_TRUE(imported) << program.wait_for("probe main import-failed", 1s).value_or("the file never reached the library");
  EXPECT_EQ((*imported)["duration"], "0:30");

  auto on_air = probe_within(program, "on-air", 60s);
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
  EXPECT_TRUE(probe_within(program, "tx-level", 30s)) << "the console never showed the level being sent";
}

}  // namespace
