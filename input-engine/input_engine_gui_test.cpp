// The engine on a real X server driven with xdotool and xinput, and a virtual SDL joystick.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <thread>
#include <vector>

#include "input-engine/input_engine.h"
#include "input-engine/testing/print_input_event.h"
#include "platform/input/testing/x_desktop.h"

namespace nubrel::input_engine {
namespace {

using namespace std::chrono_literals;
using platform::input::testing::FocusedWindow;
using platform::input::testing::run_tool;
using platform::input::testing::wait_until;
using platform::input::testing::XvfbServer;

constexpr auto kLimit = 10s;
const std::string kXTestKeyboard = "raw:Virtual core XTEST keyboard";
const std::string kXTestPointer = "raw:Virtual core XTEST pointer";
// X keycodes: xdotool given a modifier's keysym presses and releases its modifier once more.
const std::string kLeftCtrl = "37";
const std::string kRightCtrl = "105";
const std::string kA = "38";
const InputEvent kMarker{kXTestKeyboard, 27, true};  // Escape

class EngineOnADesktop : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!server_.running()) GTEST_SKIP() << "needs Xvfb";
  }

  void TearDown() override {
    listener_.request_stop();
    channel_.close();
    if (listener_.joinable()) listener_.join();
    if (pump_.joinable()) pump_.join();
  }

  void start() {
    listener_ = std::jthread([this](std::stop_token stop) { stopped_ = engine_.run(channel_, stop); });
    pump_ = std::thread([this] {
      while (auto event = channel_.recv()) {
        std::lock_guard lock(mutex_);
        received_.push_back(*event);
        arrived_.notify_all();
      }
    });
    ASSERT_TRUE(has_device(kXTestKeyboard)) << "the engine did not start";
  }

  bool has_device(const std::string& identity) {
    return wait_until(kLimit, [&] {
      auto devices = engine_.list_input_devices();
      return std::any_of(devices.begin(), devices.end(), [&](const auto& d) { return d.id == identity; });
    });
  }

  // Every event up to the first one equal to `last`, that one included.
  std::vector<InputEvent> events_through(const InputEvent& last) {
    std::unique_lock lock(mutex_);
    arrived_.wait_for(lock, kLimit, [&] {
      return std::find(received_.begin(), received_.end(), last) != received_.end();
    });
    auto end = std::find(received_.begin(), received_.end(), last);
    if (end != received_.end()) ++end;
    std::vector<InputEvent> events(received_.begin(), end);
    received_.erase(received_.begin(), end);
    return events;
  }

  // What came before a marker key pressed now, so nothing extra hides in a slow delivery.
  std::vector<InputEvent> events_before_marker() {
    EXPECT_EQ(run_tool({"xdotool", "key", "Escape"}), 0);
    auto events = events_through(kMarker);
    EXPECT_FALSE(events.empty()) << "the marker key never came";
    if (!events.empty()) events.pop_back();
    (void)events_through({kXTestKeyboard, 27, false});
    return events;
  }

  XvfbServer server_;
  InputEngine engine_;
  InputChannel channel_{kInputChannelCapacity};
  Status stopped_;
  std::jthread listener_;
  std::thread pump_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<InputEvent> received_;
};

TEST_F(EngineOnADesktop, CtrlAWhileAnotherClientHasTheFocusAndTheGrab) {
  FocusedWindow other;
  ASSERT_TRUE(other.grabbed());
  start();
  ASSERT_EQ(run_tool({"xdotool", "keydown", kLeftCtrl}), 0);
  ASSERT_EQ(run_tool({"xdotool", "keydown", kA}), 0);
  ASSERT_EQ(run_tool({"xdotool", "keyup", kA}), 0);
  ASSERT_EQ(run_tool({"xdotool", "keyup", kLeftCtrl}), 0);
  EXPECT_EQ(events_before_marker(), (std::vector<InputEvent>{{kXTestKeyboard, 17, true},
                                                             {kXTestKeyboard, 65, true},
                                                             {kXTestKeyboard, 65, false},
                                                             {kXTestKeyboard, 17, false}}));
}

TEST_F(EngineOnADesktop, ListsEachDeviceByItsIdentityWithTheNameItGivesItself) {
  start();
  auto devices = engine_.list_input_devices();
  auto keyboard = std::find_if(devices.begin(), devices.end(), [](const auto& d) { return d.id == kXTestKeyboard; });
  ASSERT_NE(keyboard, devices.end());
  EXPECT_EQ(keyboard->name, "Virtual core XTEST keyboard");
  for (const auto& device : devices) EXPECT_FALSE(device.name.starts_with("raw:")) << device.name;
}

TEST_F(EngineOnADesktop, ExtraMouseButtonsCountAndTheWheelDoesNot) {
  start();
  ASSERT_EQ(run_tool({"xdotool", "click", "4", "click", "5", "click", "8", "click", "9"}), 0);
  ASSERT_EQ(run_tool({"xdotool", "click", "2"}), 0);
  EXPECT_EQ(events_before_marker(), (std::vector<InputEvent>{{kXTestPointer, 0x103, true},
                                                             {kXTestPointer, 0x103, false},
                                                             {kXTestPointer, 0x104, true},
                                                             {kXTestPointer, 0x104, false},
                                                             {kXTestPointer, 0x102, true},
                                                             {kXTestPointer, 0x102, false}}));
}

TEST_F(EngineOnADesktop, KeysHeldBeforeTheStartAreSeenAndTheirReleaseIsSent) {
  ASSERT_EQ(run_tool({"xdotool", "keydown", "x", "keydown", kRightCtrl, "mousedown", "9"}), 0);
  start();
  struct Case {
    std::uint16_t code;
    std::optional<bool> pressed;
  };
  const Case cases[] = {
      {0x58, true},  {0x59, false}, {17, true},    {163, true},   {162, false},
      {0x104, true}, {6, true},     {0x100, false}, {1, false},   {0x103, false},
      {0, std::nullopt}, {255, std::nullopt}, {0x105, std::nullopt}, {0x201, std::nullopt},
      {0xFFFF, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(engine_.is_code_pressed(c.code), c.pressed) << c.code;

  ASSERT_EQ(run_tool({"xdotool", "keyup", "x", "keyup", kRightCtrl, "mouseup", "9"}), 0);
  EXPECT_EQ(events_before_marker(), (std::vector<InputEvent>{{kXTestKeyboard, 0x58, false},
                                                             {kXTestKeyboard, 17, false},
                                                             {kXTestPointer, 0x104, false}}));
  EXPECT_EQ(engine_.is_code_pressed(0x58), false);
  EXPECT_EQ(engine_.is_code_pressed(0x104), false);
}

TEST_F(EngineOnADesktop, LettersFollowALayoutChangedWhileRunningDigitsKeepTheirPlace) {
  start();
  ASSERT_EQ(run_tool({"setxkbmap", "fr"}), 0);
  // On AZERTY q sits where the US layout has A, and the digit row types & unshifted.
  ASSERT_EQ(run_tool({"xdotool", "keydown", "q"}), 0);
  EXPECT_EQ(engine_.is_code_pressed(0x51), true);
  EXPECT_EQ(engine_.is_code_pressed(0x41), false);
  ASSERT_EQ(run_tool({"xdotool", "keyup", "q", "key", "ampersand"}), 0);
  EXPECT_EQ(events_before_marker(), (std::vector<InputEvent>{{kXTestKeyboard, 0x51, true},
                                                             {kXTestKeyboard, 0x51, false},
                                                             {kXTestKeyboard, 0x31, true},
                                                             {kXTestKeyboard, 0x31, false}}));
}

TEST_F(EngineOnADesktop, ADisabledDeviceIsRemovedOnceAndItsReturnSendsNothing) {
  start();
  const std::string keyboard = "raw:Xvfb keyboard";
  ASSERT_TRUE(has_device(keyboard));
  ASSERT_EQ(run_tool({"xinput", "disable", "Xvfb keyboard"}), 0);
  EXPECT_EQ(events_through({keyboard, kDeviceRemovedCode, false}).back(),
            (InputEvent{keyboard, kDeviceRemovedCode, false}));
  auto devices = engine_.list_input_devices();
  EXPECT_TRUE(std::none_of(devices.begin(), devices.end(), [&](const auto& d) { return d.id == keyboard; }));

  ASSERT_EQ(run_tool({"xinput", "enable", "Xvfb keyboard"}), 0);
  EXPECT_TRUE(has_device(keyboard));
  EXPECT_TRUE(events_before_marker().empty());
}

// SDL's virtual joysticks live in the process that attaches them.
class VirtualJoystick {
 public:
  VirtualJoystick() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return;
    int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 0, 4, 0);
    if (index < 0) return;
    joystick_ = SDL_JoystickOpen(index);
    char guid[33] = {};
    SDL_JoystickGetGUIDString(SDL_JoystickGetGUID(joystick_), guid, sizeof(guid));
    identity_ = std::string("raw:") + guid;
  }
  ~VirtualJoystick() {
    detach();
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
  }

  bool attached() const { return joystick_ != nullptr; }
  const std::string& identity() const { return identity_; }
  void set(int button, bool down) { SDL_JoystickSetVirtualButton(joystick_, button, down ? 1 : 0); }

  void detach() {
    if (joystick_ == nullptr) return;
    SDL_JoystickID id = SDL_JoystickInstanceID(joystick_);
    for (int index = 0; index < SDL_NumJoysticks(); ++index) {
      if (SDL_JoystickGetDeviceInstanceID(index) == id) SDL_JoystickDetachVirtual(index);
    }
    SDL_JoystickClose(joystick_);
    joystick_ = nullptr;
  }

 private:
  SDL_Joystick* joystick_ = nullptr;
  std::string identity_;
};

TEST_F(EngineOnADesktop, ControllerButtonsFollowTheDiffAndADetachReleasesThenRemoves) {
  VirtualJoystick pad;
  ASSERT_TRUE(pad.attached()) << SDL_GetError();
  start();
  ASSERT_TRUE(has_device(pad.identity()));
  const std::string& id = pad.identity();

  pad.set(0, true);
  EXPECT_EQ(events_through({id, 0x201, true}), (std::vector<InputEvent>{{id, 0x201, true}}));
  pad.set(2, true);
  EXPECT_EQ(events_through({id, 0x203, true}), (std::vector<InputEvent>{{id, 0x203, true}}));
  pad.set(2, false);
  EXPECT_EQ(events_through({id, 0x203, false}), (std::vector<InputEvent>{{id, 0x203, false}}));
  pad.detach();
  EXPECT_EQ(events_through({id, kDeviceRemovedCode, false}),
            (std::vector<InputEvent>{{id, 0x201, false}, {id, kDeviceRemovedCode, false}}));
  auto devices = engine_.list_input_devices();
  EXPECT_TRUE(std::none_of(devices.begin(), devices.end(), [&](const auto& d) { return d.id == id; }));
}

}  // namespace
}  // namespace nubrel::input_engine
