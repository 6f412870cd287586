#include "app/ptt/ptt_commands.h"

#include <gtest/gtest.h>

#include "app/ptt/ptt_state.h"
#include "app/ptt/testing/ptt_fixture.h"
#include "app/ptt/testing/test_inputs.h"

namespace nubrel::app::ptt {
namespace {

using testing::binding;
using testing::joined_network;
using testing::network;
using testing::PttFixture;
using testing::quoted;
using testing::kA;
using testing::kKeyboard;
using testing::kX;
using testing::kY;

struct Commands : PttFixture {
  Commands() {
    join({joined_network(kX, "alpha"), joined_network(kY, "bravo")});
    engine->allowed = {kX, kY};
    set_prefs([](settings::Preferences& prefs) {
      prefs.active_network = kX;
      prefs.bindings = {binding(kKeyboard, kA, "bravo")};
    });
  }
  std::string ptt(bool pressed) {
    auto status = ptt_command(ports, state(), pressed);
    return status.ok() ? "ok" : status.error().text();
  }
};

TEST(PttCommand, FailsWithoutAnActiveNetworkOrPermissionAndThenChangesNothing) {
  Commands f;
  f.set_prefs([](settings::Preferences& prefs) { prefs.active_network.reset(); });
  EXPECT_EQ(f.ptt(true), "network_required");
  EXPECT_EQ(f.ptt(false), "network_required");

  f.set_prefs([](settings::Preferences& prefs) { prefs.active_network = kX; });
  f.engine->allowed.clear();
  for (const char* refusal : {"tx_denied", "microphone_unavailable", "room_not_connected"}) {
    f.engine->refusal = refusal;
    EXPECT_EQ(f.ptt(true), refusal) << "the engine's reason reaches the page";
  }
  EXPECT_TRUE(f.events().empty());
  EXPECT_TRUE(f.engine->calls.empty());
  EXPECT_EQ(f.state().latch.copy(), PttLatch{});
}

TEST(PttCommand, HoldAndToggleOnTheActiveNetwork) {
  Commands hold;
  EXPECT_EQ(hold.ptt(true), "ok");
  EXPECT_EQ(hold.engine->target, kX);
  EXPECT_EQ(hold.ptt(false), "ok");
  EXPECT_EQ(hold.engine->target, std::nullopt);
  EXPECT_EQ(hold.events(), (std::vector<std::string>{"ptt-state " + quoted(kX), "ptt-state null"}));

  Commands toggle;
  toggle.set_prefs([](settings::Preferences& prefs) { prefs.mode = settings::PttMode::toggle; });
  EXPECT_EQ(toggle.ptt(true), "ok");
  EXPECT_EQ(toggle.ptt(false), "ok");
  EXPECT_EQ(toggle.engine->target, kX);
  EXPECT_EQ(toggle.ptt(true), "ok");
  EXPECT_EQ(toggle.engine->target, std::nullopt);
}

TEST(PttCommand, TheButtonCannotTakeOrEndAKeysHold) {
  Commands f;
  f.press(kKeyboard, kA);
  f.clear();
  EXPECT_EQ(f.ptt(true), "ok");
  EXPECT_EQ(f.ptt(false), "ok");
  EXPECT_EQ(f.events(), (std::vector<std::string>{"ptt-state " + quoted(kY), "ptt-state " + quoted(kY)}));
  EXPECT_EQ(f.engine->target, kY);
}

TEST(MuteCommand, EveryCallEmptiesTheLatchAndTakesTheMicrophoneOffAir) {
  struct Case {
    bool microphone;
    bool deafen;
  };
  for (const auto& c : {Case{true, false}, Case{false, true}, Case{false, false}, Case{true, true}}) {
    Commands f;
    ASSERT_EQ(f.ptt(true), "ok");
    f.clear();
    mute_command(f.ports, f.state(), c.microphone, c.deafen);
    EXPECT_EQ(f.state().latch.copy(), PttLatch{}) << c.microphone << c.deafen;
    EXPECT_EQ(f.engine->target, std::nullopt) << c.microphone << c.deafen;
    EXPECT_EQ(f.engine->muted, c.microphone);
    EXPECT_EQ(f.engine->deafened, c.deafen);
    EXPECT_TRUE(f.events().empty());
  }
}

TEST(MuteCommand, AKeyPressWhileMutedIsRefused) {
  Commands f;
  mute_command(f.ports, f.state(), true, false);
  f.press(kKeyboard, kA);
  EXPECT_EQ(f.events(), (std::vector<std::string>{"voice-error \"microphone_muted\"", "ptt-state null"}));
}

}  // namespace
}  // namespace nubrel::app::ptt
