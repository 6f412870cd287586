// The real program signed in and joined to the seeded Command network, against the local service,
// livekit-server and the test PulseAudio daemon: what the window shows follows what really
// happens to the room, its server, a peer and the microphone.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "app/testing/program.h"
#include "app/testing/sign_in_rooms_fixture.h"
#include "platform/livekit/testing/livekit_server.h"
#include "platform/livekit/testing/own_livekit_server.h"
#include "platform/livekit/testing/python_peer.h"
#include "platform/sound/testing/pulse_fixture.h"

namespace {

using namespace std::chrono_literals;
using nubrel::Json;
using nubrel::app::testing::kAlice;
using nubrel::app::testing::kCommandNetwork;
using nubrel::app::testing::Program;
using nubrel::platform::livekit::testing::OwnLivekitServer;
using nubrel::platform::livekit::testing::PythonPeer;
using nubrel::platform::sound::testing::PluggedSink;

constexpr char kOrganization[] = "0b9a7c52-7d4e-4f0e-8a55-6f1b2a3c4d01";

// What the probe reports of the window.
using Shown = Json;

std::string text_at(const Shown& shown, const char* list, std::size_t index) {
  const Json& items = shown.value(list, Json::array());
  return index < items.size() && items[index].is_string() ? items[index].get<std::string>() : "";
}

// The diagnostics table's cell of the Command network's row, or "" without that row.
std::string command_cell(const Shown& shown, std::size_t column) {
  for (const Json& row : shown.value("rows", Json::array())) {
    if (row.size() > column && row[0] == "Command") return row[column];
  }
  return "";
}

// The Command network's status in the communications table.
std::string command_status(const Shown& shown) {
  for (const Json& row : shown.value("networks", Json::array())) {
    if (row.size() == 2 && row[0] == "Command") return row[1].is_string() ? row[1].get<std::string>() : "";
  }
  return "";
}

// The leading number of a cell such as "1,234 / 56↓ 39.0 KiB", digit grouping left out.
double leading_number(std::string cell) {
  std::string digits;
  for (char c : cell) {
    if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') digits += c;
    else if (c != ',' && c != ' ' && !digits.empty()) break;
  }
  return digits.empty() ? -1 : std::stod(digits);
}

// The state of the Command network's room as the native side last said, or "".
std::string native_room(const Shown& shown) {
  const Json& native = shown.value("native", Json::object());
  if (!native.is_object() || !native.contains("rooms")) return "";
  return native["rooms"].value(kCommandNetwork, "");
}

double received_kib(const Shown& shown) {
  const std::string cell = command_cell(shown, 3);
  const auto at = cell.find("↓ ");
  return at == std::string::npos ? -1 : leading_number(cell.substr(at + std::string("↓ ").size()));
}

class LiveStatusGuiTest : public nubrel::app::testing::SignInRoomsGuiTest {
 protected:
  explicit LiveStatusGuiTest(const char* probe = NUBREL_STATUS_PROBE) : SignInRoomsGuiTest(probe) {}

  void SetUp() override {
    SignInRoomsGuiTest::SetUp();
    if (IsSkipped()) return;
    if (std::getenv("PULSE_SERVER") == nullptr) GTEST_SKIP() << "needs the test PulseAudio daemon (scripts/test-env)";
    const Json tokens = control("POST", "/control/sessions", Json{{"user_id", kAlice}});
    ASSERT_TRUE(nubrel::service::session_store(*store_, {tokens.value("access_token", ""),
                                                          tokens.value("refresh_token", ""), std::nullopt})
                    .ok());
    write_preferences(Json::object());
  }

  // The tests that come next may use the service's credentials without resetting it first.
  void TearDown() override {
    if (!IsSkipped()) control("POST", "/control/livekit", Json{{"url", nullptr}});
    SignInRoomsGuiTest::TearDown();
  }

  void write_preferences(const Json& extra) {
    Json prefs{{"organization", kOrganization}, {"setup_completed", true}, {"active_network", kCommandNetwork},
               {"language", "en"}};
    prefs.update(extra);
    const auto app_folder = folder_ / "data" / "com.nubrel.app";
    std::filesystem::create_directories(app_folder);
    std::ofstream(app_folder / "preferences.json") << prefs.dump();
  }

  // The first report from line `from` on that `accept` takes.
  static std::optional<Shown> shown_until(Program& program, const std::function<bool(const Shown&)>& accept,
                                          std::chrono::seconds limit, std::size_t from = 0) {
    return program.probe_until("main", "shown", accept, limit, from);
  }

  static std::string last_shown(Program& program) {
    const auto lines = program.lines();
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
      if (line->find("probe main shown") != std::string::npos) return *line;
    }
    return "nothing shown";
  }

  // Kept with the test results when the run has them, else with the build's test artifacts.
  static void screenshot(const std::string& name) {
    const char* results = std::getenv("NUBREL_TEST_RESULTS");
    const auto folder = results != nullptr ? std::filesystem::path(results) / "gui-screenshots"
                                           : std::filesystem::path(NUBREL_GUI_ARTIFACTS);
    std::filesystem::create_directories(folder);
    const auto shot = folder / name;
    EXPECT_EQ(std::system(("timeout 20 import -window root " + shot.string()).c_str()), 0) << shot;
  }
};

// A room that is measured while a peer talks and again once the peer has left.
class DiagnosticsGuiTest : public LiveStatusGuiTest {
 protected:
  DiagnosticsGuiTest() : LiveStatusGuiTest(NUBREL_DIAGNOSTICS_PROBE) {}
};

TEST_F(DiagnosticsGuiTest, ARoomsFiguresKeepWhatAPeersVoiceCarriedOnceThePeerLeft) {
  Program program;
  ASSERT_GT(program.pid(), 0);
  ASSERT_TRUE(shown_until(program, [](const Shown& s) { return command_cell(s, 1) == "Connected"; }, 90s))
      << last_shown(program);

  // Longer than the view's 5 s between snapshots, so that one is taken while the peer talks.
  auto peer = PythonPeer::start({"tone", "440", "8"}, livekit_->url, livekit_->join_token("bruno", kCommandNetwork, "Bruno"));
  ASSERT_TRUE(peer.ok());
  // The mixer buffers the peer's voice while it plays.
  auto playing = shown_until(program, [](const Shown& s) { return text_at(s, "audio", 0).find("–0.0 ms") == std::string::npos &&
                                                                 leading_number(text_at(s, "audio", 0)) >= 0; }, 60s);
  ASSERT_TRUE(playing) << last_shown(program);
  for (auto deadline = std::chrono::steady_clock::now() + 60s; peer->running();) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the peer never finished";
    std::this_thread::sleep_for(100ms);
  }

  // Gone from the mixer, still in the room's figures.
  const auto from = program.lines().size();
  auto after = shown_until(program, [](const Shown& s) { return text_at(s, "audio", 0) == "—" && !command_cell(s, 3).empty(); },
                           60s, from);
  ASSERT_TRUE(after) << last_shown(program);
  screenshot("diagnostics-after-peer.png");
  EXPECT_GT(leading_number(command_cell(*after, 3)), 100) << after->dump();
  EXPECT_GT(received_kib(*after), 10) << after->dump();
  EXPECT_NE(command_cell(*after, 5), "—") << "the jitter of what was received is known";
  EXPECT_EQ(command_cell(*after, 8).find("1000000"), std::string::npos) << after->dump();
  EXPECT_NE(text_at(*after, "audio", 4), "—") << "concealed samples of what was received are known";
}

TEST_F(LiveStatusGuiTest, EveryStatusSaysTheRoomIsDownWhileItsServerIsAndComesBackWithIt) {
  OwnLivekitServer own(*livekit_);
  ASSERT_TRUE(own.start());
  control("POST", "/control/livekit", Json{{"url", own.server().url}});
  Program program;
  ASSERT_GT(program.pid(), 0);
  auto connected = [](const Shown& s) {
    return native_room(s) == "CONNECTED" && s["header"] == "Connected" && s["sidebar"] == "Connected" &&
           s["ptt"] == "enabled" && command_status(s) == "Connected";
  };
  ASSERT_TRUE(shown_until(program, connected, 90s)) << last_shown(program);

  own.kill();
  const auto killed = program.lines().size();
  auto down = shown_until(program, [](const Shown& s) {
    return s["header"] != "Connected" && s["sidebar"] == s["header"] && s["ptt"] == "disabled" &&
           s["header"] == command_status(s) && s["quality"] != "Optimal connection quality";
  }, 60s, killed);
  ASSERT_TRUE(down) << last_shown(program);
  screenshot("header-room-down.png");

  ASSERT_TRUE(own.start());
  EXPECT_TRUE(shown_until(program, connected, 90s, program.lines().size())) << last_shown(program);
}

// A headset's microphone plugged in after the start, unplugged and plugged back: the monitor of a
// null sink of the test's own, which the sound layer lists as an input.
TEST_F(LiveStatusGuiTest, ThePushToTalkButtonAndEachDeviceFollowAMicrophonePluggedLateUnpluggedAndBack) {
  PluggedSink headset("nubrel_late_headset", "LateHeadset");
  write_preferences(Json{{"input", "Monitor of LateHeadset"}});
  Program program({}, {{"SDL_AUDIO_INCLUDE_MONITORS", "1"}});
  ASSERT_GT(program.pid(), 0);
  auto streams = [](const Shown& s, bool microphone, bool output) {
    return s["native"].is_object() && s["native"]["microphone"] == microphone && s["native"]["output"] == output;
  };
  auto without = shown_until(program, [&](const Shown& s) {
    return command_status(s) == "Connected" && streams(s, false, true) && s["ptt"] == "disabled";
  }, 90s);
  ASSERT_TRUE(without) << "the output runs without the microphone: " << last_shown(program);

  ASSERT_TRUE(headset.plug().ok());
  auto plugged = shown_until(program, [&](const Shown& s) { return streams(s, true, true) && s["ptt"] == "enabled"; }, 30s,
                             program.lines().size());
  ASSERT_TRUE(plugged) << "the button never followed the late microphone: " << last_shown(program);

  ASSERT_TRUE(headset.unplug().ok());
  auto unplugged = shown_until(program, [&](const Shown& s) { return streams(s, false, true) && s["ptt"] == "disabled"; }, 30s,
                               program.lines().size());
  ASSERT_TRUE(unplugged) << last_shown(program);
  // Several reopening attempts later, the output still plays.
  const int since = (*unplugged)["at"];
  auto later = shown_until(program, [&](const Shown& s) { return s["at"].get<int>() >= since + 7000; }, 30s,
                           program.lines().size());
  ASSERT_TRUE(later) << last_shown(program);
  EXPECT_TRUE(streams(*later, false, true)) << later->dump();

  ASSERT_TRUE(headset.plug().ok());
  EXPECT_TRUE(shown_until(program, [&](const Shown& s) { return streams(s, true, true) && s["ptt"] == "enabled"; }, 30s,
                          program.lines().size()))
      << last_shown(program);
}

}  // namespace
