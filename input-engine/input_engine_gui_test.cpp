// The engine on a real X server driven with xdotool and xinput, and a virtual SDL joystick.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <set>
#include <thread>
#include <vector>

#include "base/testing/temp_folder.h"
#include "input-engine/input_engine.h"
#include "input-engine/testing/print_input_event.h"
#include "platform/input/testing/shortcuts_backend.h"
#include "platform/input/testing/x_desktop.h"
#include "platform/portal/testing/desktop_portal.h"

namespace nubrel::input_engine {
namespace {

using namespace std::chrono_literals;
using platform::input::testing::FocusedWindow;
using platform::input::testing::RequestedShortcut;
using platform::input::testing::run_tool;
using platform::input::testing::ShortcutsBackend;
using platform::input::testing::wait_until;
using platform::input::testing::XTestKeyboard;
using platform::input::testing::XTestMaster;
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

  // One question to the display for all of them.
  std::vector<std::optional<bool>> pressed(const std::vector<std::uint16_t>& codes) {
    return engine_.codes_pressed(codes);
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
  std::vector<std::uint16_t> codes;
  for (const auto& c : cases) codes.push_back(c.code);
  auto answers = pressed(codes);
  ASSERT_EQ(answers.size(), codes.size());
  for (std::size_t i = 0; i < codes.size(); ++i) EXPECT_EQ(answers[i], cases[i].pressed) << codes[i];

  ASSERT_EQ(run_tool({"xdotool", "keyup", "x", "keyup", kRightCtrl, "mouseup", "9"}), 0);
  EXPECT_EQ(events_before_marker(), (std::vector<InputEvent>{{kXTestKeyboard, 0x58, false},
                                                             {kXTestKeyboard, 17, false},
                                                             {kXTestPointer, 0x104, false}}));
  EXPECT_EQ(pressed({0x58, 0x104}), (std::vector<std::optional<bool>>{false, false}));
}

TEST_F(EngineOnADesktop, LettersFollowALayoutChangedWhileRunningDigitsKeepTheirPlace) {
  start();
  ASSERT_EQ(run_tool({"setxkbmap", "fr"}), 0);
  // On AZERTY q sits where the US layout has A, and the digit row types & unshifted.
  ASSERT_EQ(run_tool({"xdotool", "keydown", "q"}), 0);
  EXPECT_EQ(pressed({0x51, 0x41}), (std::vector<std::optional<bool>>{true, false}));
  ASSERT_EQ(run_tool({"xdotool", "keyup", "q", "key", "ampersand"}), 0);
  EXPECT_EQ(events_before_marker(), (std::vector<InputEvent>{{kXTestKeyboard, 0x51, true},
                                                             {kXTestKeyboard, 0x51, false},
                                                             {kXTestKeyboard, 0x31, true},
                                                             {kXTestKeyboard, 0x31, false}}));
}

TEST_F(EngineOnADesktop, AKeyHeldAcrossAGroupSwitchKeepsTheCodeOfItsPress) {
  ASSERT_EQ(run_tool({"setxkbmap", "-layout", "us,fr"}), 0);
  start();
  XTestKeyboard keyboard;
  ASSERT_TRUE(keyboard.ready());
  keyboard.send(KEY_Q, true);  // q on the first group, a on the second
  EXPECT_EQ(pressed({0x51}), (std::vector<std::optional<bool>>{true}));
  keyboard.lock_group(1);
  EXPECT_EQ(pressed({0x51, 0x41}), (std::vector<std::optional<bool>>{true, false}))
      << "polling keeps the press's code too";
  keyboard.send(KEY_Q, false);
  keyboard.send(KEY_Q, true);
  keyboard.send(KEY_Q, false);
  keyboard.lock_group(0);
  keyboard.send(KEY_Q, true);
  keyboard.send(KEY_Q, false);
  EXPECT_EQ(events_before_marker(), (std::vector<InputEvent>{{kXTestKeyboard, 0x51, true},
                                                             {kXTestKeyboard, 0x51, false},
                                                             {kXTestKeyboard, 0x41, true},
                                                             {kXTestKeyboard, 0x41, false},
                                                             {kXTestKeyboard, 0x51, true},
                                                             {kXTestKeyboard, 0x51, false}}));
}

TEST_F(EngineOnADesktop, TwoDevicesOfOneNameKeepIdentitiesOfTheirOwn) {
  start();
  XTestKeyboard first;
  ASSERT_TRUE(first.ready());
  first.send(KEY_X, true);
  XTestMaster second_master("Virtual core");
  ASSERT_TRUE(second_master.ready());
  std::string second;
  ASSERT_TRUE(wait_until(kLimit, [&] {
    for (const auto& device : engine_.list_input_devices()) {
      if (device.id != kXTestKeyboard && device.id.starts_with(kXTestKeyboard)) second = device.id;
    }
    return !second.empty();
  })) << "the second XTEST keyboard has no identity of its own";
  auto devices = engine_.list_input_devices();
  std::set<std::string> identities;
  for (const auto& device : devices) EXPECT_TRUE(identities.insert(device.id).second) << device.id << " twice";

  second_master.send(KEY_A, true);
  second_master.remove();
  auto removal = events_through({second, kDeviceRemovedCode, false});
  std::erase_if(removal, [&](const InputEvent& e) { return e.device != kXTestKeyboard && e.device != second; });
  EXPECT_EQ(removal,
            (std::vector<InputEvent>{{kXTestKeyboard, 0x58, true},
                                     {second, 0x41, true},
                                     {second, 0x41, false},
                                     {second, kDeviceRemovedCode, false}}));
  EXPECT_TRUE(has_device(kXTestKeyboard));
  first.send(KEY_X, false);
  first.send(KEY_X, true);
  first.send(KEY_X, false);
  auto rest = events_before_marker();
  std::erase_if(rest, [](const InputEvent& e) { return e.device != kXTestKeyboard; });
  EXPECT_EQ(rest, (std::vector<InputEvent>{{kXTestKeyboard, 0x58, false},
                                           {kXTestKeyboard, 0x58, true},
                                           {kXTestKeyboard, 0x58, false}}))
      << "the first keyboard's held key outlives the second keyboard";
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

struct Layout {
  const char* name;
  std::vector<std::string> setxkbmap;
  // The letters the layout types, row by row from the Linux key of the row's first letter.
  std::vector<std::pair<unsigned, std::string>> letter_rows;
  std::map<unsigned, std::uint16_t> other_codes;  // by Linux key
};

void PrintTo(const Layout& layout, std::ostream* out) { *out << layout.name; }

const Layout kLayouts[] = {
    {"azerty",
     {"setxkbmap", "fr"},
     {{KEY_Q, "azertyuiop"}, {KEY_A, "qsdfghjklm"}, {KEY_Z, "wxcvbn"}},
     {{KEY_M, 0xBC}, {KEY_1, 0x31}, {KEY_0, 0x30}, {KEY_EQUAL, 0xBB}, {KEY_102ND, 0xE2}}},
    {"qwertz",
     {"setxkbmap", "de"},
     {{KEY_Q, "qwertzuiop"}, {KEY_A, "asdfghjkl"}, {KEY_Z, "yxcvbnm"}},
     {{KEY_COMMA, 0xBC}, {KEY_DOT, 0xBE}, {KEY_SLASH, 0xBD}, {KEY_RIGHTBRACE, 0xBB}, {KEY_102ND, 0xE2}}},
    {"dvorak",
     {"setxkbmap", "us", "-variant", "dvorak"},
     {{KEY_R, "pyfgcrl"}, {KEY_A, "aoeuidhtns"}, {KEY_X, "qjkxbmwvz"}},
     {{KEY_Q, 0xDE}, {KEY_W, 0xBC}, {KEY_E, 0xBE}, {KEY_Z, 0xBA}, {KEY_APOSTROPHE, 0xBD}, {KEY_2, 0x32}}},
};

// The keys that type characters: each has a code, whatever the layout.
bool types_characters(unsigned key) {
  return (key >= KEY_1 && key <= KEY_EQUAL) || (key >= KEY_Q && key <= KEY_RIGHTBRACE) ||
         (key >= KEY_A && key <= KEY_GRAVE) || (key >= KEY_BACKSLASH && key <= KEY_SLASH) || key == KEY_102ND;
}

// Windows itself reports both keys of these pairs alike.
const std::set<std::uint16_t> kSharedCodes = {13, 16, 17, 18};

class EveryKeyOfALayout : public EngineOnADesktop, public ::testing::WithParamInterface<Layout> {
 protected:
  // Every Linux key but the marker, pressed and let go in turn; the codes each gave.
  std::map<unsigned, std::vector<InputEvent>> sweep() {
    XTestKeyboard keyboard;
    EXPECT_TRUE(keyboard.ready());
    std::vector<unsigned> keys;
    for (unsigned key = 1; key < 248; ++key) {
      if (key == KEY_ESC) continue;
      keys.push_back(key);
      keyboard.send(key, true);
      keyboard.send(key, false);
      keyboard.send(KEY_ESC, true);
      keyboard.send(KEY_ESC, false);
    }
    std::map<unsigned, std::vector<InputEvent>> events;
    for (unsigned key : keys) {
      auto before_marker = events_through(kMarker);
      if (before_marker.empty()) {
        ADD_FAILURE() << "the marker after key " << key << " never came";
        break;
      }
      before_marker.pop_back();
      (void)events_through({kXTestKeyboard, 27, false});
      if (!before_marker.empty()) events[key] = before_marker;
    }
    return events;
  }

  void expect_codes_of(const Layout& layout) {
    auto events = sweep();
    std::map<std::uint16_t, unsigned> key_of_code;
    for (const auto& [key, seen] : events) {
      ASSERT_EQ(seen.size(), 2u) << "key " << key;
      EXPECT_EQ(seen[0], (InputEvent{kXTestKeyboard, seen[0].code, true})) << "key " << key;
      EXPECT_EQ(seen[1], (InputEvent{kXTestKeyboard, seen[0].code, false})) << "key " << key;
      auto [other, fresh] = key_of_code.emplace(seen[0].code, key);
      EXPECT_TRUE(fresh || kSharedCodes.contains(seen[0].code))
          << "keys " << other->second << " and " << key << " both give " << seen[0].code;
    }
    auto code_of = [&](unsigned key) -> std::optional<std::uint16_t> {
      auto found = events.find(key);
      if (found == events.end()) return std::nullopt;
      return found->second.front().code;
    };
    for (unsigned key = 1; key < 248; ++key) {
      if (types_characters(key)) {
        EXPECT_TRUE(code_of(key)) << "key " << key << " gives no code";
      }
    }
    for (const auto& [first, letters] : layout.letter_rows) {
      for (std::size_t i = 0; i < letters.size(); ++i) {
        EXPECT_EQ(code_of(first + i), std::uint16_t(letters[i] - 'a' + 'A')) << "the key that types " << letters[i];
      }
    }
    for (const auto& [key, code] : layout.other_codes) EXPECT_EQ(code_of(key), code) << "key " << key;
  }

  void set_layout(const Layout& layout) { ASSERT_EQ(run_tool(layout.setxkbmap), 0); }
};

TEST_P(EveryKeyOfALayout, SetBeforeTheStartGivesEachKeyItsOwnCode) {
  set_layout(GetParam());
  start();
  expect_codes_of(GetParam());
}

TEST_P(EveryKeyOfALayout, SetWhileRunningGivesEachKeyItsOwnCode) {
  start();
  set_layout(GetParam());
  expect_codes_of(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Layouts, EveryKeyOfALayout, ::testing::ValuesIn(kLayouts),
                         [](const auto& info) { return std::string(info.param.name); });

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

// The same desktop declared a Wayland session, with Debian's xdg-desktop-portal on a session bus
// of the case's own, and our shortcuts backend behind it when the case wants one.
class EngineOnAWaylandDesktop : public EngineOnADesktop {
 protected:
  void SetUp() override {
    EngineOnADesktop::SetUp();
    if (IsSkipped()) return;
    if (!std::filesystem::exists("/usr/libexec/xdg-desktop-portal"))
      GTEST_SKIP() << "needs xdg-desktop-portal";
    ASSERT_TRUE(bus_.running());
    setenv("XDG_SESSION_TYPE", "wayland", 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", bus_.address().c_str(), 1);
  }

  void start_portal(bool with_backend) {
    std::vector<platform::portal::testing::PortalBackend> backends;
    if (with_backend) {
      backend_.emplace(bus_.address());
      ASSERT_TRUE(backend_->running());
      backends.push_back(ShortcutsBackend::backend());
    }
    portal_.emplace(bus_.address(), folder_ / "portal", backends);
    ASSERT_TRUE(portal_->running());
  }

  // Stops the engine and gives what it wrote on standard error since `start`.
  std::string stop_and_read_errors() {
    listener_.request_stop();
    listener_.join();
    return ::testing::internal::GetCapturedStderr();
  }

  nubrel::testing::TempFolder folder_;
  platform::portal::testing::TestSessionBus bus_{folder_ / "bus"};
  std::optional<ShortcutsBackend> backend_;
  std::optional<platform::portal::testing::DesktopPortal> portal_;
};

const std::string kPortalDevice =
    std::string(kDevicePrefix) + "org.freedesktop.portal.GlobalShortcuts";

TEST_F(EngineOnAWaylandDesktop, BindingsTheLayoutNamesBecomeShortcutsWhoseActivationsAreHeldKeys) {
  ASSERT_EQ(run_tool({"setxkbmap", "fr"}), 0);
  start_portal(true);
  // On AZERTY the key right of L types ù and keeps the US quote's code.
  engine_.set_global_shortcuts({{"common:17+16+120", "Common PTT", {17, 16}, 120},
                                {"next:17+222", "Next network", {17}, 0xDE},
                                {"alpha:103", "PTT · alpha", {}, 103},
                                {"previous:256", "Previous network", {}, 0x100},
                                {"bravo:17", "PTT · bravo", {}, 17},
                                {"charlie:65+66", "PTT · charlie", {65}, 66}});
  start();
  auto bound = backend_->wait_for_bind([](const auto& list) { return !list.empty(); });
  ASSERT_TRUE(bound);
  EXPECT_EQ(*bound,
            (std::vector<RequestedShortcut>{{"common:17+16+120", "Common PTT", "CTRL+SHIFT+F9"},
                                            {"next:17+222", "Next network", "CTRL+ugrave"},
                                            {"alpha:103", "PTT · alpha", "KP_7"}}));
  ASSERT_TRUE(wait_until(kLimit, [&] { return engine_.global_shortcuts().taken.size() == 3; }));
  EXPECT_EQ(engine_.global_shortcuts().keys, GlobalKeys::portal);
  EXPECT_TRUE(has_device(kPortalDevice));

  backend_->activate("common:17+16+120");
  EXPECT_EQ(events_through({kPortalDevice, 120, true}),
            (std::vector<InputEvent>{
                {kPortalDevice, 17, true}, {kPortalDevice, 16, true}, {kPortalDevice, 120, true}}));
  EXPECT_EQ(pressed({120, 16, 17, 0xDE}),
            (std::vector<std::optional<bool>>{true, true, true, false}))
      << "the poll thread asks whether the shortcut's keys are down";
  backend_->deactivate("common:17+16+120");
  EXPECT_EQ(
      events_through({kPortalDevice, 17, false}),
      (std::vector<InputEvent>{
          {kPortalDevice, 120, false}, {kPortalDevice, 16, false}, {kPortalDevice, 17, false}}));
  EXPECT_EQ(pressed({120, 17}), (std::vector<std::optional<bool>>{false, false}));
}

TEST_F(EngineOnAWaylandDesktop, WithoutThePortalsShortcutsItSaysSoOnceAndTheDisplayStillGivesKeys) {
  start_portal(false);
  engine_.set_global_shortcuts({{"common:120", "Common PTT", {}, 120}});
  ::testing::internal::CaptureStderr();
  start();
  ASSERT_EQ(run_tool({"xdotool", "key", "F9"}), 0);
  EXPECT_EQ(events_before_marker(),
            (std::vector<InputEvent>{{kXTestKeyboard, 120, true}, {kXTestKeyboard, 120, false}}));
  EXPECT_EQ(stop_and_read_errors(),
            "Global shortcuts unavailable (global_shortcuts_unavailable): keys and mouse buttons "
            "reach the client "
            "only while an X11 window has the focus\n");
  EXPECT_EQ(engine_.global_shortcuts(), (GlobalShortcutsState{GlobalKeys::none, {}}));
}

TEST_F(EngineOnAWaylandDesktop, AnX11SessionAsksNoPortalEvenWhenOneIsThere) {
  setenv("XDG_SESSION_TYPE", "x11", 1);
  start_portal(true);
  engine_.set_global_shortcuts({{"common:120", "Common PTT", {}, 120}});
  ::testing::internal::CaptureStderr();
  start();
  EXPECT_EQ(engine_.global_shortcuts().keys, GlobalKeys::display);
  EXPECT_EQ(stop_and_read_errors(), "");
  EXPECT_EQ(backend_->sessions(), 0);
}

}  // namespace
}  // namespace nubrel::input_engine
