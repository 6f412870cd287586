#include "app/ptt/binding_capture.h"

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
using testing::kA;
using testing::kCtrl;
using testing::kKeyboard;
using testing::kMouse;
using testing::kOtherKeyboard;
using testing::kShift;

constexpr std::uint16_t kLeftButton = 0x100;
constexpr std::uint16_t kFourthButton = 0x103;
constexpr std::uint16_t kControllerButton = 0x203;

struct Step {
  const char* device;
  std::uint16_t code;
  bool pressed;
};

Json captured(const std::string& device, std::uint16_t code, std::vector<std::uint16_t> modifiers,
              std::vector<std::string> names, Json shortcut, Json device_name, std::string key_name) {
  return Json{{"device", device},   {"code", code},           {"modifiers", modifiers},
              {"modifier_names", names}, {"shortcut", shortcut}, {"device_name", device_name},
              {"key_name", key_name}};
}

TEST(BindingCapture, TheFirstCompletingInputIsAnnouncedOnce) {
  struct Case {
    const char* name;
    std::vector<Step> before;  // held before capture starts
    std::vector<Step> steps;
    std::optional<Json> announced;
  };
  const Case cases[] = {
      {"Ctrl held, then A", {}, {{kKeyboard, kCtrl, true}, {kKeyboard, kA, true}},
       captured(kKeyboard, kA, {kCtrl}, {"Ctrl"}, "Ctrl+KeyA", "Keyboard", "KeyA")},
      {"Ctrl alone, released", {}, {{kKeyboard, kCtrl, true}, {kKeyboard, kCtrl, false}},
       captured(kKeyboard, kCtrl, {}, {}, nullptr, "Keyboard", "Ctrl")},
      {"Ctrl, Shift, Shift released", {},
       {{kKeyboard, kCtrl, true}, {kKeyboard, kShift, true}, {kKeyboard, kShift, false}},
       captured(kKeyboard, kShift, {}, {}, nullptr, "Keyboard", "Shift")},
      {"Shift held from before is not the candidate", {{kKeyboard, kShift, true}},
       {{kKeyboard, kShift, false}}, std::nullopt},
      {"Ctrl held on two keyboards is listed once", {},
       {{kKeyboard, kCtrl, true}, {kOtherKeyboard, kCtrl, true}, {kKeyboard, kA, true}},
       captured(kKeyboard, kA, {kCtrl}, {"Ctrl"}, "Ctrl+KeyA", "Keyboard", "KeyA")},
      {"modifiers ascending", {}, {{kKeyboard, kCtrl, true}, {kKeyboard, kShift, true}, {kKeyboard, kA, true}},
       captured(kKeyboard, kA, {kShift, kCtrl}, {"Shift", "Ctrl"}, "Ctrl+Shift+KeyA", "Keyboard", "KeyA")},
      {"a mouse button with a modifier", {}, {{kKeyboard, kCtrl, true}, {kMouse, kFourthButton, true}},
       captured(kMouse, kFourthButton, {kCtrl}, {"Ctrl"}, nullptr, "Mouse", "Mouse 4")},
      {"a controller button on an unlisted device", {}, {{"raw:pad", kControllerButton, true}},
       captured("raw:pad", kControllerButton, {}, {}, nullptr, nullptr, "Joystick 3")},
      {"a plain left click is the page's own", {}, {{kMouse, kLeftButton, true}}, std::nullopt},
      {"a left click with a modifier", {}, {{kKeyboard, kShift, true}, {kMouse, kLeftButton, true}},
       captured(kMouse, kLeftButton, {kShift}, {"Shift"}, nullptr, "Mouse", "Mouse 1")},
      {"a release of another key", {{kKeyboard, kA, true}}, {{kKeyboard, kA, false}}, std::nullopt},
  };
  for (const auto& c : cases) {
    PttFixture f;
    f.devices = {{kKeyboard, "Keyboard", true}, {kOtherKeyboard, "Keyboard", true}, {kMouse, "Mouse", true}};
    for (const auto& step : c.before) f.input(step.device, step.code, step.pressed);
    capture_binding_command(f.ports, f.state(), true);
    for (const auto& step : c.steps) f.input(step.device, step.code, step.pressed);
    auto events = f.base.app->events_named("binding-captured");
    if (!c.announced) {
      EXPECT_TRUE(events.empty()) << c.name;
      EXPECT_TRUE(f.state().capturing_binding.load()) << c.name;
      continue;
    }
    ASSERT_EQ(events.size(), 1u) << c.name;
    EXPECT_EQ(Json::parse(events[0].payload), *c.announced) << c.name;
    EXPECT_FALSE(f.state().capturing_binding.load()) << c.name;
    EXPECT_EQ(f.state().capture_candidate.copy(), std::nullopt) << c.name;
  }
}

TEST(BindingCapture, StartingOrCancellingEndsTransmissionAndCancelSendsNothing) {
  PttFixture f;
  const Uuid x = network(1);
  f.join({joined_network(x, "alpha")});
  f.engine->allowed = {x};
  f.set_prefs([](settings::Preferences& prefs) { prefs.bindings = {binding(kKeyboard, kA, "alpha")}; });
  f.press(kKeyboard, kA);
  ASSERT_EQ(f.engine->target, x);

  capture_binding_command(f.ports, f.state(), true);
  EXPECT_EQ(f.engine->target, std::nullopt);
  EXPECT_EQ(f.state().latch.copy(), PttLatch{});
  // The release of the key held from before capture is not a capture.
  f.release(kKeyboard, kA);
  f.press(kKeyboard, kCtrl);
  capture_binding_command(f.ports, f.state(), false);
  EXPECT_EQ(f.state().capture_candidate.copy(), std::nullopt);
  f.release(kKeyboard, kCtrl);
  EXPECT_TRUE(f.base.app->events_named("binding-captured").empty());

  // Capture is over: the key acts as a binding again.
  f.press(kKeyboard, kA);
  EXPECT_EQ(f.engine->target, x);
}

TEST(BindingCapture, TheReleaseOfTheCapturedKeyReachesTheBindings) {
  PttFixture f;
  const Uuid x = network(1);
  f.join({joined_network(x, "alpha")});
  f.engine->allowed = {x};
  f.set_prefs([](settings::Preferences& prefs) { prefs.bindings = {binding(kKeyboard, kA, "alpha")}; });
  capture_binding_command(f.ports, f.state(), true);
  f.press(kKeyboard, kA);
  f.clear();
  f.release(kKeyboard, kA);
  EXPECT_EQ(f.events(), std::vector<std::string>{"ptt-state null"});
}

}  // namespace
}  // namespace nubrel::app::ptt
