// The real program against the local service, livekit-server and the test PulseAudio daemon: a
// network joined from the page becomes a voice room, and while the page's push-to-talk button is
// held down, a peer in that room hears the test microphone's tone.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "app/testing/program.h"
#include "app/testing/sign_in_rooms_fixture.h"
#include "platform/input/testing/x_desktop.h"
#include "platform/livekit/testing/livekit_server.h"
#include "platform/livekit/testing/python_peer.h"

namespace {

using namespace std::chrono_literals;
using nubrel::app::testing::Program;
using nubrel::platform::livekit::testing::PythonPeer;
using nubrel::platform::input::testing::run_tool;

class VoiceGuiTest : public nubrel::app::testing::SignInRoomsGuiTest {
 protected:
  VoiceGuiTest() : SignInRoomsGuiTest(NUBREL_VOICE_PROBE) {}

  void SetUp() override {
    SignInRoomsGuiTest::SetUp();
    if (IsSkipped()) return;
    if (std::getenv("PULSE_SERVER") == nullptr) GTEST_SKIP() << "needs the test PulseAudio daemon (scripts/test-env)";
  }

  bool joined_at_service(const std::string& name, const std::string& user_id) {
    auto deadline = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < deadline) {
      const auto joined_by = network_named(name).value("joined_by", nubrel::Json::array());
      if (std::find(joined_by.begin(), joined_by.end(), user_id) != joined_by.end()) return true;
      std::this_thread::sleep_for(100ms);
    }
    return false;
  }
};

TEST_F(VoiceGuiTest, APeerHearsThePageButtonHeldOnANetworkJoinedFromThePage) {
  // The peer is in the room before the member joins it, so the press comes right after joining.
  const std::string room = network_named("Logistics").value("id", "");
  ASSERT_FALSE(room.empty());
  auto peer = PythonPeer::start({"listen", "1000", "2"}, livekit_->url, livekit_->join_token("listener", room));
  ASSERT_TRUE(peer.ok());
  auto joined = peer->next_line(30s);
  ASSERT_TRUE(joined && joined->contains("joined")) << (joined ? joined->dump() : "no output");

  Program program;
  ASSERT_GT(program.pid(), 0);
  ASSERT_TRUE(program.probe("main", "clicked"));
  ASSERT_TRUE(approve_pending_sign_in()) << "no sign-in reached the service";
  ASSERT_TRUE(program.probe("main", "shell", 60s)) << "the page stayed before its main shell";
  ASSERT_TRUE(joined_at_service("Logistics", nubrel::app::testing::kAlice)) << "the join never reached the service";
  ASSERT_TRUE(program.probe("main", "connected", 60s)) << "the joined network's room never connected";
  auto ready = program.probe("main", "ptt-ready", 60s);
  ASSERT_TRUE(ready) << "the push-to-talk button never became usable";

  // A real pointer press on the button, as a person holds it.
  const std::string x = std::to_string((*ready)["x"].get<int>());
  const std::string y = std::to_string((*ready)["y"].get<int>());
  ASSERT_EQ(run_tool({"xdotool", "search", "--sync", "--onlyvisible", "--name", "^NUBREL$", "mousemove", "--window", "%1",
                      x, y, "mousedown", "1"}),
            0);
  auto transmitting = program.probe("main", "transmitting", 30s);
  auto verdict = peer->next_line(60s);
  EXPECT_EQ(run_tool({"xdotool", "mouseup", "1"}), 0);

  ASSERT_TRUE(transmitting) << "the page never showed the transmission";
  EXPECT_NE(transmitting->get<std::string>().find("Logistics"), std::string::npos) << transmitting->dump();
  ASSERT_TRUE(verdict && verdict->contains("prominence")) << (verdict ? verdict->dump() : "no output");
  EXPECT_GT((*verdict)["prominence"].get<double>(), 100.0) << verdict->dump();
  EXPECT_EQ((*verdict)["track"], "microphone") << verdict->dump();
  EXPECT_TRUE(program.probe("main", "released", 30s)) << "the release did not end the transmission";
}

}  // namespace
