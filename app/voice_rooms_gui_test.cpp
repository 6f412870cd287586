// The real program with a stored session and a chosen organisation, against the local service and
// livekit-server: the network its member has joined becomes a room without a click, the page's
// diagnostics measure it, and a program killed mid-call leaves no member behind once the server
// notices.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/testing/program.h"
#include "app/testing/sign_in_rooms_fixture.h"
#include "platform/livekit/testing/livekit_server.h"

namespace {

using namespace std::chrono_literals;
using nubrel::Json;
using nubrel::app::testing::kAlice;
using nubrel::app::testing::kCommandNetwork;
using nubrel::app::testing::Program;

constexpr char kOrganization[] = "0b9a7c52-7d4e-4f0e-8a55-6f1b2a3c4d01";

class VoiceRoomsGuiTest : public nubrel::app::testing::SignInRoomsGuiTest {
 protected:
  VoiceRoomsGuiTest() : SignInRoomsGuiTest(NUBREL_VOICE_ROOMS_PROBE) {}

  void SetUp() override {
    SignInRoomsGuiTest::SetUp();
    if (IsSkipped()) return;
    const Json tokens = control("POST", "/control/sessions", Json{{"user_id", kAlice}});
    ASSERT_TRUE(nubrel::service::session_store(*store_, {tokens.value("access_token", ""),
                                                          tokens.value("refresh_token", ""), std::nullopt})
                    .ok());
    const auto app_folder = folder_ / "data" / "com.nubrel.app";
    std::filesystem::create_directories(app_folder);
    std::ofstream(app_folder / "preferences.json") << Json{{"organization", kOrganization}}.dump();
  }
};

TEST_F(VoiceRoomsGuiTest, AJoinedNetworkIsARoomOnTheServerUntilTheProgramIsKilledMidCall) {
  Program program;
  ASSERT_GT(program.pid(), 0);
  auto diagnostics = program.probe("main", "rooms", 90s);
  ASSERT_TRUE(diagnostics && diagnostics->contains("network")) << "no voice room was ever measured";
  const std::optional<Json> command = room_record(*diagnostics, kCommandNetwork);
  ASSERT_TRUE(command) << diagnostics->dump();
  EXPECT_EQ((*command)["state"], "CONNECTED");
  ASSERT_TRUE(livekit_->participants_become(kCommandNetwork, {kAlice}, 30s)) << "the server holds no member for the client";

  program.kill_now();
  EXPECT_TRUE(livekit_->participants_become(kCommandNetwork, {}, 120s)) << "the killed client is still a member of the room";
}

}  // namespace
