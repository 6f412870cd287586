// The raw-input source under Wine on an X display: xdotool's keys and buttons go to a window of
// this test that has the focus, and raw input hands them to the source's window, which has none.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <bitset>
#include <chrono>
#include <functional>
#include <future>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/input/input_sources.h"

namespace nubrel::platform::input {
namespace {

using namespace std::chrono_literals;

constexpr wchar_t kXdotool[] = L"Z:\\usr\\bin\\xdotool";
constexpr wchar_t kFocusTitle[] = L"NubrelRawInputFocus";

struct Seen {
  enum Kind { key, button, other } kind;
  std::string device;
  int code = 0;  // the key's code or the button's index
  bool pressed = false;
  // The device text is checked on its own.
  bool operator==(const Seen& other) const {
    return kind == other.kind && code == other.code && pressed == other.pressed;
  }
};

std::ostream& operator<<(std::ostream& out, const Seen& seen) {
  const char* kind = seen.kind == Seen::key      ? "key "
                     : seen.kind == Seen::button ? "button "
                                                 : "other ";
  return out << kind << seen.code << (seen.pressed ? " down" : " up");
}

Seen key(int code, bool pressed) { return {Seen::key, {}, code, pressed}; }
Seen button(int index, bool pressed) { return {Seen::button, {}, index, pressed}; }

// Keeps what the source hands over, from its own thread.
class Changes {
 public:
  void add(const InputChange& change) {
    Seen seen = std::visit(
        [](const auto& c) -> Seen {
          using Change = std::decay_t<decltype(c)>;
          if constexpr (std::is_same_v<Change, KeyChange>) {
            return {Seen::key, std::string(c.device), c.code, c.pressed};
          } else if constexpr (std::is_same_v<Change, MouseButtonChange>) {
            return {Seen::button, std::string(c.device), c.button, c.pressed};
          } else {
            return {Seen::other, std::string(c.device), 0, false};
          }
        },
        change);
    std::lock_guard lock(mutex_);
    seen_.push_back(std::move(seen));
  }
  std::vector<Seen> all() const {
    std::lock_guard lock(mutex_);
    return seen_;
  }
  void clear() {
    std::lock_guard lock(mutex_);
    seen_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Seen> seen_;
};

// Wine reads the X events of a window on the thread that made it, while that thread takes its
// messages.
bool pump_until(std::chrono::milliseconds limit, const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
  return true;
}

// Wine starts a Linux program for a path to one, but cannot wait for it: the test waits for
// what it does instead.
bool start_xdotool(const std::wstring& arguments) {
  std::wstring command = std::wstring(L"\"") + kXdotool + L"\" search --sync --name " +
                         kFocusTitle + L" windowfocus --sync " + arguments;
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    return false;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

class RawInputOnWine : public ::testing::Test {
 protected:
  void SetUp() override {
    if (GetFileAttributesW(kXdotool) == INVALID_FILE_ATTRIBUTES) {
      GTEST_SKIP() << "needs Wine on an X display with xdotool";
    }
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = DefWindowProcW;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = kFocusTitle;
    RegisterClassW(&window_class);
    focus_ = CreateWindowExW(0, kFocusTitle, kFocusTitle, WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                             300, 200, nullptr, nullptr, window_class.hInstance, nullptr);
    ASSERT_NE(focus_, nullptr);
    std::promise<DesktopInput*> opened;
    auto source = opened.get_future();
    reader_ = std::jthread([this, opened = std::move(opened)](std::stop_token stop) mutable {
      auto source = DesktopInput::open();
      opened.set_value(source.ok() ? source->get() : nullptr);
      if (!source.ok()) return;
      (*source)->run(stop, [this](const InputChange& change) { changes_.add(change); });
    });
    source_ = source.get();
    ASSERT_NE(source_, nullptr) << "the source did not open";
  }

  void TearDown() override {
    if (reader_.joinable()) {
      reader_.request_stop();
      reader_.join();
    }
    if (focus_ != nullptr) DestroyWindow(focus_);
  }

  // What the source handed over, without its devices, once `expected` came (and a moment more,
  // for anything that should not have come).
  std::vector<Seen> sent(const std::wstring& arguments, const std::vector<Seen>& expected) {
    changes_.clear();
    EXPECT_TRUE(start_xdotool(arguments));
    pump_until(10s, [&] { return changes_.all().size() >= expected.size(); });
    pump_until(300ms, [] { return false; });
    return changes_.all();
  }

  HWND focus_ = nullptr;
  DesktopInput* source_ = nullptr;
  Changes changes_;
  std::jthread reader_;
};

TEST_F(RawInputOnWine, KeysComeAsTheirVirtualKeyCodesFromTheKeyboardsPath) {
  // xdotool lets go of a combination's keys in the order it pressed them.
  const std::vector<Seen> expected = {key('A', true), key('A', false), key(17, true),
                                      key(120, true), key(17, false), key(120, false)};
  auto seen = sent(L"key a key ctrl+F9", expected);
  EXPECT_EQ(seen, expected);
  ASSERT_FALSE(seen.empty());
  const std::string device = seen.front().device;
  EXPECT_EQ(device.rfind("\\\\?\\", 0), 0u) << device;
  for (const auto& change : seen) EXPECT_EQ(change.device, device);
  auto listed = source_->devices();
  EXPECT_TRUE(std::any_of(listed.begin(), listed.end(),
                          [&](const ListedDevice& d) { return d.text == device; }))
      << "the keyboard is listed under the text its keys carry";
}

TEST_F(RawInputOnWine, ButtonsComeByIndexAndTheWheelNotAtAll) {
  const std::vector<Seen> expected = {
      button(0, true), button(0, false), button(1, true), button(1, false), button(2, true),
      button(2, false), button(3, true), button(3, false), button(4, true), button(4, false)};
  auto seen = sent(L"mousemove --window %1 100 100 click 1 click 4 click 3 click 5 click 2 "
                   L"click 8 click 9",
                   expected);
  EXPECT_EQ(seen, expected);
}

TEST_F(RawInputOnWine, KeyStateSeesWhatIsHeldNow) {
  auto state = KeyState::open();
  ASSERT_TRUE(state.ok());
  sent(L"mousemove --window %1 100 100 keydown shift keydown b mousedown 3", {
      key(16, true), key('B', true), button(1, true)});
  std::bitset<256> keys = (*state)->keys_down();
  EXPECT_TRUE(keys.test('B'));
  EXPECT_TRUE(keys.test(16));
  EXPECT_TRUE(keys.test(160)) << "the left Shift by its own code";
  EXPECT_FALSE(keys.test(161));
  EXPECT_FALSE(keys.test('C'));
  EXPECT_EQ((*state)->mouse_buttons_down(), std::bitset<5>("00010"));
  sent(L"keyup b keyup shift mouseup 3", {key('B', false), key(16, false), button(1, false)});
  EXPECT_TRUE((*state)->keys_down().none());
  EXPECT_TRUE((*state)->mouse_buttons_down().none());
}

}  // namespace
}  // namespace nubrel::platform::input
