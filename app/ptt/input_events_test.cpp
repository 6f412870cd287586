#include "app/ptt/input_events.h"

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
using testing::records_of;
using testing::kA;
using testing::kCtrl;
using testing::kKeyboard;
using testing::kOtherKeyboard;
using testing::kShift;
using testing::kX;
using testing::kY;

constexpr std::uint16_t kB = 66;
constexpr std::uint16_t kN = 78;

const Uuid kZ = network(3);

// X and Y joined with the keys "alpha" and "bravo", both allowed, X active.
struct TwoNetworks : PttFixture {
  TwoNetworks() {
    join({joined_network(kX, "alpha"), joined_network(kY, "bravo")});
    engine->allowed = {kX, kY};
    set_prefs([](settings::Preferences& prefs) { prefs.active_network = kX; });
  }
  void bind(std::vector<settings::Binding> bindings) {
    set_prefs([&](settings::Preferences& prefs) { prefs.bindings = std::move(bindings); });
  }
  std::optional<Uuid> latched() { return state().latch.copy().target; }
};

TEST(HandleInputEvent, HoldingAKeyTransmitsOnItsNetworkUntilItsRelease) {
  TwoNetworks f;
  f.bind({binding(kKeyboard, kA, "bravo")});

  f.press(kKeyboard, kA);
  EXPECT_EQ(f.events(), std::vector<std::string>{"ptt-state " + quoted(kY)});
  EXPECT_EQ(f.engine->target, kY);
  EXPECT_EQ(f.state().latch.copy(), (PttLatch{std::string(kKeyboard) + ":65", kY}));

  f.clear();
  f.press(kKeyboard, kA);  // the system's key repeat
  EXPECT_TRUE(f.events().empty());
  EXPECT_TRUE(f.engine->calls.empty());

  f.release(kKeyboard, kA);
  EXPECT_EQ(f.events(), std::vector<std::string>{"ptt-state null"});
  EXPECT_EQ(f.engine->target, std::nullopt);

  f.clear();
  f.release(kKeyboard, kA);  // never held any more
  EXPECT_TRUE(f.events().empty());
  EXPECT_TRUE(f.engine->calls.empty());
}

TEST(HandleInputEvent, TheFirstBindingWhoseModifiersAreHeldWins) {
  const auto with_ctrl = binding(kKeyboard, kA, "alpha", {kCtrl});
  const auto plain = binding(kKeyboard, kA, "bravo");
  struct Case {
    const char* name;
    std::vector<settings::Binding> bindings;
    std::vector<std::pair<std::string, std::uint16_t>> held_first;
    std::optional<Uuid> transmits;
  };
  const Case cases[] = {
      {"Ctrl+A listed first, with Ctrl", {with_ctrl, plain}, {{kKeyboard, kCtrl}}, kX},
      {"Ctrl+A listed first, A alone", {with_ctrl, plain}, {}, kY},
      {"A listed first also wins with Ctrl", {plain, with_ctrl}, {{kKeyboard, kCtrl}}, kY},
      {"Ctrl on another keyboard counts", {with_ctrl}, {{kOtherKeyboard, kCtrl}}, kX},
      {"other held keys do not matter", {with_ctrl}, {{kKeyboard, kShift}, {kKeyboard, kCtrl}}, kX},
      {"a missing modifier finds nothing", {with_ctrl}, {{kKeyboard, kShift}}, std::nullopt},
      {"another device's key is another input", {binding(kOtherKeyboard, kA, "alpha")}, {}, std::nullopt},
  };
  for (const auto& c : cases) {
    TwoNetworks f;
    f.bind(c.bindings);
    for (const auto& [device, code] : c.held_first) f.press(device, code);
    f.press(kKeyboard, kA);
    EXPECT_EQ(f.latched(), c.transmits) << c.name;
  }
}

TEST(HandleInputEvent, ReleasingTheModifierFirstStillEndsAtTheKeysRelease) {
  TwoNetworks f;
  f.bind({binding(kKeyboard, kA, "alpha", {kCtrl})});
  f.press(kKeyboard, kCtrl);
  f.press(kKeyboard, kA);
  f.release(kKeyboard, kCtrl);
  EXPECT_EQ(f.latched(), kX);
  f.release(kKeyboard, kA);
  EXPECT_EQ(f.latched(), std::nullopt);
}

TEST(HandleInputEvent, HoldModeKeepsTheFirstKeyAndToggleModeLatchesOnPresses) {
  TwoNetworks hold;
  hold.bind({binding(kKeyboard, kA, "alpha"), binding(kKeyboard, kB, "bravo")});
  hold.press(kKeyboard, kA);
  hold.press(kKeyboard, kB);
  EXPECT_EQ(hold.latched(), kX);
  hold.release(kKeyboard, kB);
  EXPECT_EQ(hold.latched(), kX);
  hold.release(kKeyboard, kA);
  EXPECT_EQ(hold.latched(), std::nullopt);

  TwoNetworks toggle;
  toggle.set_prefs([](settings::Preferences& prefs) { prefs.mode = settings::PttMode::toggle; });
  toggle.bind({binding(kKeyboard, kA, "common")});
  toggle.press(kKeyboard, kA);
  toggle.release(kKeyboard, kA);
  EXPECT_EQ(toggle.latched(), kX);
  EXPECT_EQ(toggle.engine->target, kX);
  toggle.press(kKeyboard, kA);
  EXPECT_EQ(toggle.latched(), std::nullopt);
  EXPECT_EQ(toggle.events().back(), "ptt-state null");
}

TEST(HandleInputEvent, ARefusedPressSaysSoAndRepeatsTheUnchangedTarget) {
  TwoNetworks f;
  f.bind({binding(kKeyboard, kA, "alpha"), binding(kKeyboard, kB, "bravo")});
  f.engine->allowed = {kX};
  f.engine->refusal = "microphone_unavailable";
  f.press(kKeyboard, kA);
  f.clear();
  f.set_prefs([](settings::Preferences& prefs) { prefs.mode = settings::PttMode::toggle; });
  f.press(kKeyboard, kB);
  EXPECT_EQ(f.events(), (std::vector<std::string>{"voice-error \"microphone_unavailable\"", "ptt-state " + quoted(kX)}));
  EXPECT_EQ(f.latched(), kX);
  EXPECT_EQ(f.engine->target, kX);
}

TEST(HandleInputEvent, BindingsWithoutAUsableNetworkDoNothing) {
  struct Case {
    const char* name;
    std::vector<Json> joined;
    std::optional<Uuid> active;
    std::string action;
  };
  const Case cases[] = {
      {"network not joined", {joined_network(kX, "alpha")}, kX, "charlie"},
      {"common without an active network", {joined_network(kX, "alpha")}, std::nullopt, "common"},
      {"joined network without an id", {Json{{"binding_key", "alpha"}}}, kX, "alpha"},
      {"joined network whose id is no UUID", {Json{{"id", "x-1"}, {"binding_key", "alpha"}}}, kX, "alpha"},
      {"binding key of another kind", {Json{{"id", uuid_text(kX)}, {"binding_key", 7}}}, kX, "7"},
  };
  for (const auto& c : cases) {
    TwoNetworks f;
    f.join(c.joined);
    f.set_prefs([&](settings::Preferences& prefs) { prefs.active_network = c.active; });
    f.bind({binding(kKeyboard, kA, c.action)});
    f.press(kKeyboard, kA);
    EXPECT_TRUE(f.events().empty()) << c.name;
    EXPECT_TRUE(f.engine->calls.empty()) << c.name;
  }
}

TEST(HandleInputEvent, NextAndPreviousMoveTheActiveNetworkAroundTheJoinedList) {
  struct Case {
    const char* name;
    std::vector<Uuid> joined;
    std::optional<Uuid> active;
    std::string action;
    Uuid now_active;
  };
  const Case cases[] = {
      {"next from the first", {kX, kY, kZ}, kX, "next", kY},
      {"next wraps", {kX, kY, kZ}, kZ, "next", kX},
      {"previous from the first wraps", {kX, kY, kZ}, kX, "previous", kZ},
      {"previous", {kX, kY, kZ}, kY, "previous", kX},
      {"next without an active network selects the second", {kX, kY, kZ}, std::nullopt, "next", kY},
      {"previous without an active network selects the last", {kX, kY, kZ}, std::nullopt, "previous", kZ},
      {"an active network not joined counts as the first", {kX, kY, kZ}, network(9), "next", kY},
      {"one network stays active", {kX}, kX, "next", kX},
  };
  for (const auto& c : cases) {
    TwoNetworks f;
    std::vector<Json> joined{Json{{"id", "not-a-uuid"}}};
    for (const auto& id : c.joined) joined.push_back(joined_network(id, uuid_text(id)));
    f.join(joined);
    f.set_prefs([&](settings::Preferences& prefs) { prefs.active_network = c.active; });
    f.bind({binding(kKeyboard, kN, c.action)});
    f.press(kKeyboard, kN);
    EXPECT_EQ(f.state().prefs.copy().active_network, c.now_active) << c.name;
    EXPECT_EQ(f.events(), std::vector<std::string>{"active-network " + quoted(c.now_active)}) << c.name;
    ASSERT_EQ(f.saved.size(), 1u) << c.name;
    EXPECT_EQ(f.saved[0].active_network, c.now_active) << c.name;
  }
}

TEST(HandleInputEvent, ASwitchEndsAnyTransmissionAndPlaysTheCueWhenAsked) {
  TwoNetworks f;
  f.set_prefs([](settings::Preferences& prefs) {
    prefs.voice_activation = true;
    prefs.network_change_sound = true;
  });
  f.bind({binding(kKeyboard, kA, "alpha"), binding(kKeyboard, kN, "next")});
  f.press(kKeyboard, kA);
  f.clear();
  f.press(kKeyboard, kN);
  EXPECT_EQ(f.latched(), std::nullopt);
  EXPECT_EQ(f.engine->calls,
            (std::vector<std::string>{"set_voice_activation_network " + quoted(kY), "set_ptt_target null"}));
  EXPECT_EQ(f.engine->cues, 1);

  // Releasing the switching key, or the key that held transmission, announces the empty latch.
  f.clear();
  f.release(kKeyboard, kN);
  f.release(kKeyboard, kA);
  EXPECT_EQ(f.events(), (std::vector<std::string>{"ptt-state null", "ptt-state null"}));

  TwoNetworks quiet;
  quiet.bind({binding(kKeyboard, kN, "previous")});
  quiet.press(kKeyboard, kN);
  EXPECT_EQ(quiet.engine->cues, 0);
}

TEST(HandleInputEvent, ARemovedDeviceEndsTransmissionWhoeverHeldIt) {
  TwoNetworks f;
  f.bind({binding(kKeyboard, kA, "alpha")});
  f.press(kKeyboard, kA);
  f.press(kOtherKeyboard, kB);
  f.clear();
  f.input(kKeyboard, input_engine::kDeviceRemovedCode, false);
  EXPECT_EQ(f.events(), std::vector<std::string>{"input-disconnected {\"device\":\"raw:keyboard-1\"}"});
  EXPECT_EQ(f.latched(), std::nullopt);
  EXPECT_EQ(f.engine->calls, std::vector<std::string>{"set_ptt_target null"});
  EXPECT_EQ(f.state().held_inputs.copy(), (std::set<HeldInput>{{kOtherKeyboard, kB}}));

  // The page's button is ended too, and capture survives a removal.
  f.state().latch.replace(PttLatch{"screen", kX});
  f.state().capturing_binding = true;
  f.input(kOtherKeyboard, input_engine::kDeviceRemovedCode, false);
  EXPECT_EQ(f.latched(), std::nullopt);
  EXPECT_TRUE(f.state().capturing_binding.load());
  EXPECT_TRUE(f.state().held_inputs.copy().empty());
}

TEST(HandleInputEvent, NoBindingActsWhileCaptureIsOn) {
  TwoNetworks f;
  f.bind({binding(kKeyboard, kA, "alpha")});
  f.state().capturing_binding = true;
  f.press(kKeyboard, kA);
  EXPECT_EQ(f.latched(), std::nullopt);
  EXPECT_TRUE(f.engine->calls.empty());
  EXPECT_EQ(f.base.app->events_named("ptt-state").size(), 0u);
}

TEST(CheckTransmitAllowed, OnlyTheActiveJoinedNetworkThatGrantsTransmitWithoutPushToTalk) {
  const std::string x = uuid_text(kX);
  struct Case {
    const char* name;
    bool voice_activation;
    std::optional<Uuid> active;
    std::vector<Json> joined;
    std::optional<Uuid> allowed;
  };
  const Case cases[] = {
      {"granted", true, kX, {Json{{"id", x}, {"tx", true}}}, kX},
      {"ptt_required false", true, kX, {Json{{"id", x}, {"tx", true}, {"ptt_required", false}}}, kX},
      {"ptt_required of another kind", true, kX, {Json{{"id", x}, {"tx", true}, {"ptt_required", 1}}}, kX},
      {"voice activation off", false, kX, {Json{{"id", x}, {"tx", true}}}, std::nullopt},
      {"no active network", true, std::nullopt, {Json{{"id", x}, {"tx", true}}}, std::nullopt},
      {"tx false", true, kX, {Json{{"id", x}, {"tx", false}}}, std::nullopt},
      {"tx not a boolean", true, kX, {Json{{"id", x}, {"tx", 1}}}, std::nullopt},
      {"push-to-talk required", true, kX, {Json{{"id", x}, {"tx", true}, {"ptt_required", true}}}, std::nullopt},
      {"a later entry of the same id may grant", true, kX,
       {Json{{"id", x}, {"tx", false}}, Json{{"id", x}, {"tx", true}}}, kX},
      {"id in upper case is the same network", true, network(10),
       {Json{{"id", "00000000-0000-0000-0000-00000000000A"}, {"tx", true}}}, network(10)},
      {"not joined", true, kX, {Json{{"id", uuid_text(kY)}, {"tx", true}}}, std::nullopt},
  };
  for (const auto& c : cases) {
    settings::Preferences prefs;
    prefs.voice_activation = c.voice_activation;
    prefs.active_network = c.active;
    EXPECT_EQ(check_transmit_allowed(prefs, records_of(c.joined)), c.allowed) << c.name;
  }
}

TEST(JoinedNetworkIds, KeepsEveryIdThatReadsAsAUuidInListOrder) {
  const std::vector<Json> joined{Json{{"id", uuid_text(kY)}}, Json{{"id", 5}}, Json::object(),
                                 Json{{"id", "nope"}}, Json{{"id", uuid_text(kX)}}};
  EXPECT_EQ(joined_network_ids(records_of(joined)), (std::vector<Uuid>{kY, kX}));
}

}  // namespace
}  // namespace nubrel::app::ptt
