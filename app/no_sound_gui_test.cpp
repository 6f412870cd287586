// The real program, signed in, on a machine whose sound server cannot be reached: the engine runs
// without devices, its commands answer as for unplugged ones, and the page still loads the account.
#include <gtest/gtest.h>

#include "app/testing/program.h"
#include "app/testing/sign_in_fixture.h"

namespace {

using nubrel::Json;
using nubrel::app::testing::kAlice;
using nubrel::app::testing::Program;

class NoSoundGuiTest : public nubrel::app::testing::SignInGuiTest {
 protected:
  NoSoundGuiTest() : SignInGuiTest(NUBREL_NO_SOUND_PROBE) {}
};

TEST_F(NoSoundGuiTest, AStoredSessionShowsItsOrganisationAndTheAudioCommandsAnswer) {
  const Json tokens = control("POST", "/control/sessions", Json{{"user_id", kAlice}});
  ASSERT_TRUE(nubrel::service::session_store(*store_, {tokens.value("access_token", ""),
                                                        tokens.value("refresh_token", ""), std::nullopt})
                  .ok());

  Program program({}, {{"SDL_AUDIODRIVER", "pulseaudio"},
                       {"PULSE_SERVER", "unix:" + (folder_ / "no-sound-server").string()}});
  ASSERT_GT(program.pid(), 0);
  EXPECT_TRUE(program.wait_for("audio engine without sound: sound_system_unavailable"));
  auto organization = program.probe("main", "organization");
  ASSERT_TRUE(organization) << "the page never showed the account";
  EXPECT_EQ(*organization, "Escadre Demo");

  EXPECT_EQ(program.probe("main", "capture_meter"), (Json{{"ok", {{"dbfs", -100.0}, {"active", false}}}}));
  // The member's joined network may already have its room, sound or not: only the answer's form holds.
  auto quality = program.probe("main", "connection_quality");
  ASSERT_TRUE(quality && quality->contains("ok")) << (quality ? quality->dump() : "");
  EXPECT_TRUE((*quality)["ok"].is_number_integer()) << quality->dump();
  for (const char* command : {"audio_devices", "configure_audio", "microphone_test"}) {
    EXPECT_EQ(program.probe("main", command), (Json{{"error", "audio_device_unavailable"}})) << command;
  }
  auto diagnostics = program.probe("main", "diagnostics");
  ASSERT_TRUE(diagnostics && diagnostics->contains("ok")) << (diagnostics ? diagnostics->dump() : "");
  EXPECT_EQ((*diagnostics)["ok"]["microphone"], false);
  EXPECT_EQ((*diagnostics)["ok"]["output"], false);
  EXPECT_TRUE((*diagnostics)["ok"]["network"].is_array());
}

}  // namespace
