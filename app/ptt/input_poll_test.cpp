#include "app/ptt/input_poll.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <thread>

#include "app/ptt/ptt_state.h"
#include "app/ptt/testing/ptt_fixture.h"
#include "app/ptt/testing/test_inputs.h"

namespace nubrel::app::ptt {
namespace {

using input_engine::InputEvent;
using testing::binding;
using testing::joined_network;
using testing::network;
using testing::PttFixture;
using testing::kA;
using testing::kCtrl;
using testing::kKeyboard;
using testing::kOtherKeyboard;
using testing::kPadButton1;

TEST(PolledInputs, ModifiersOfAnyBindingAreFlaggedUnderTheNamingBindingsDevice) {
  const auto inputs = polled_inputs({binding(kKeyboard, kCtrl, "alpha"), binding(kKeyboard, kA, "bravo", {kCtrl}),
                                     binding(kOtherKeyboard, kA, "common")});
  const std::map<HeldInput, bool> expected{
      {{kKeyboard, kCtrl}, true}, {{kKeyboard, kA}, false}, {{kOtherKeyboard, kA}, false}};
  EXPECT_EQ(inputs, expected);
}

TEST(DiffPolledInput, MakesUpOnlyWhatTheHeldSetMisses) {
  const std::set<HeldInput> held{{kKeyboard, kA}};
  struct Case {
    HeldInput input;
    std::optional<bool> system;
    std::optional<bool> made_up;  // the synthesised event's pressed flag
  };
  const Case cases[] = {
      {{kKeyboard, kA}, false, false}, {{kKeyboard, kA}, true, std::nullopt},
      {{kKeyboard, kCtrl}, true, true}, {{kKeyboard, kCtrl}, false, std::nullopt},
      {{kKeyboard, kA}, std::nullopt, std::nullopt}, {{kOtherKeyboard, kA}, true, true},
  };
  for (const auto& c : cases) {
    auto made = diff_polled_input(held, c.input, true, c.system);
    ASSERT_EQ(made.has_value(), c.made_up.has_value()) << c.input.device << " " << c.input.code;
    if (made) {
      EXPECT_EQ(made->event, (InputEvent{c.input.device, c.input.code, *c.made_up}));
      EXPECT_TRUE(made->is_modifier);
    }
  }
}

TEST(OrderSynthesizedEvents, ModifierPressesFirstAndModifierReleasesLast) {
  auto event = [](std::uint16_t code, bool pressed, bool modifier) {
    return SynthesizedEvent{InputEvent{kKeyboard, code, pressed}, modifier};
  };
  std::vector<SynthesizedEvent> events{event(1, false, true), event(2, false, false), event(3, true, false),
                                       event(4, true, true),  event(5, true, false),  event(6, true, true)};
  order_synthesized_events(events);
  std::vector<std::uint16_t> codes;
  for (const auto& e : events) codes.push_back(e.event.code);
  EXPECT_EQ(codes, (std::vector<std::uint16_t>{4, 6, 3, 5, 2, 1}));
}

// The system's key state as a test sets it.
struct PolledFixture : PttFixture {
  std::map<std::uint16_t, bool> system;
  int looks = 0;  // at the system
  PolledFixture() {
    ports.codes_pressed = [this](std::span<const std::uint16_t> codes) {
      ++looks;
      std::vector<std::optional<bool>> states;
      for (auto code : codes) {
        auto found = system.find(code);
        if (code >= input_engine::kFirstControllerCode) {
          states.emplace_back();
        } else {
          states.emplace_back(found != system.end() && found->second);
        }
      }
      return states;
    };
    join({joined_network(network(1), "alpha")});
    engine->allowed = {network(1)};
  }
  void cycle() {
    for (const auto& made : poll_once(ports, state())) handle_input_event(ports, state(), made.event);
  }
};

TEST(PollOnce, AKeyMissedByRawInputActsUnderTheBindingsDeviceWithinOneCycle) {
  PolledFixture f;
  f.set_prefs([](settings::Preferences& prefs) { prefs.bindings = {binding(kKeyboard, kA, "alpha", {kCtrl})}; });
  // Pressed on another keyboard: raw input saw a key no binding names.
  f.press(kOtherKeyboard, kA);
  f.system = {{kCtrl, true}, {kA, true}};
  auto made = poll_once(f.ports, f.state());
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(made[0].event, (InputEvent{kKeyboard, kCtrl, true}));
  EXPECT_EQ(made[1].event, (InputEvent{kKeyboard, kA, true}));
  f.cycle();
  EXPECT_EQ(f.engine->target, network(1));

  f.clear();
  f.cycle();
  EXPECT_TRUE(f.events().empty()) << "a cycle without differences does nothing";

  f.system = {{kCtrl, false}, {kA, false}};
  made = poll_once(f.ports, f.state());
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(made[0].event, (InputEvent{kKeyboard, kA, false}));
  EXPECT_EQ(made[1].event, (InputEvent{kKeyboard, kCtrl, false}));
  f.cycle();
  EXPECT_EQ(f.engine->target, std::nullopt);
}

TEST(PollOnce, OneLookAtTheSystemServesEveryBindingOfACycle) {
  PolledFixture f;
  f.set_prefs([](settings::Preferences& prefs) {
    for (std::uint16_t key = 0x70; key < 0x78; ++key) {  // F1 to F8, each with Ctrl and Shift
      prefs.bindings.push_back(binding(kKeyboard, key, "alpha", {kCtrl, 16}));
    }
  });
  f.system = {{kCtrl, true}, {0x73, true}};
  auto made = poll_once(f.ports, f.state());
  EXPECT_EQ(f.looks, 1);
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(made[0].event, (InputEvent{kKeyboard, kCtrl, true}));
  EXPECT_EQ(made[1].event, (InputEvent{kKeyboard, 0x73, true}));

  f.set_prefs([](settings::Preferences& prefs) { prefs.bindings.clear(); });
  EXPECT_TRUE(poll_once(f.ports, f.state()).empty());
  EXPECT_EQ(f.looks, 1) << "without bindings the system is not asked";
}

TEST(PollOnce, ControllerBindingsAreNeverPolled) {
  PolledFixture f;
  f.set_prefs([](settings::Preferences& prefs) { prefs.bindings = {binding("raw:pad", kPadButton1, "alpha")}; });
  f.press("raw:pad", kPadButton1);
  EXPECT_TRUE(poll_once(f.ports, f.state()).empty());
}

// Quick only while a release could be missed: an input a binding watches is held.
TEST(NextPollPeriod, ShortWhileAWatchedInputIsHeld) {
  struct Case {
    const char* what;
    std::vector<HeldInput> held;
    std::chrono::milliseconds period;
  };
  const Case cases[] = {
      {"nothing held", {}, kIdlePollPeriod},
      {"a key no binding names", {{kKeyboard, 66}}, kIdlePollPeriod},
      {"the bound key on another device", {{kOtherKeyboard, kA}}, kIdlePollPeriod},
      {"the bound key", {{kKeyboard, kA}}, kPollPeriod},
      {"a modifier of the binding", {{kKeyboard, kCtrl}}, kPollPeriod},
  };
  PolledFixture f;
  f.set_prefs([](settings::Preferences& prefs) {
    prefs.bindings = {binding(kKeyboard, kA, "alpha", {kCtrl})};
  });
  for (const auto& c : cases) {
    f.state().held_inputs.replace(std::set<HeldInput>(c.held.begin(), c.held.end()));
    EXPECT_EQ(next_poll_period(f.state()), c.period) << c.what;
  }
}

TEST(NextPollPeriod, EachNewPressWakesThePollThread) {
  PolledFixture f;
  auto& wake = f.state().input_pressed;
  f.press(kKeyboard, kA);
  EXPECT_TRUE(wake.wait_for(std::chrono::milliseconds(0), {}));
  f.press(kKeyboard, kA);
  f.release(kKeyboard, kA);
  EXPECT_FALSE(wake.wait_for(std::chrono::milliseconds(0), {}))
      << "a repeat and a release change nothing to look at";
}

TEST(InputPollLoop, RunsUntilStoppedAndActsOnAKeyHeldAtStart) {
  PolledFixture f;
  f.set_prefs([](settings::Preferences& prefs) { prefs.bindings = {binding(kKeyboard, kA, "alpha")}; });
  f.system = {{kA, true}};
  std::jthread poller([&](std::stop_token stop) { input_poll_loop(f.ports, f.shared_state(), stop); });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!f.state().latch.copy().target && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  poller.request_stop();
  poller.join();
  EXPECT_EQ(f.state().latch.copy().target, network(1));
}

}  // namespace
}  // namespace nubrel::app::ptt
