// The keymap and pointer queries answer for the keys and buttons held at this instant, also
// those held before the client started.
#include <array>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>

#include "platform/input/detail/x_connection.h"
#include "platform/input/input_sources.h"
#include "platform/input/key_map.h"
#include "platform/input/mouse_buttons.h"

namespace nubrel::platform::input {

using detail::kFirstKeycode;

namespace {

// Their first level is the one without Num Lock (KP_Home for the 7), but they stand for digits.
std::optional<std::string> keypad_digit_name(std::uint16_t code) {
  constexpr std::uint16_t kNumpad0 = 96, kNumpad9 = 105, kNumpadDecimal = 110;
  if (code >= kNumpad0 && code <= kNumpad9) return "KP_" + std::to_string(code - kNumpad0);
  if (code == kNumpadDecimal) return "KP_Decimal";
  return std::nullopt;
}

}  // namespace

struct KeyState::Impl {
  std::mutex mutex;  // one caller at a time on the connection
  std::unique_ptr<detail::XConnection> connection;
  std::unique_ptr<detail::XkbLayout> layout;
  bool pointer_queries = false;
  std::array<std::uint16_t, 256> held_codes{};  // by keycode, 0 while up

  Display* display() const { return connection->display(); }

  // Nothing else reads this connection's events, so the layout's are taken here.
  void follow_layout() {
    while (XPending(display()) > 0) {
      XEvent event;
      XNextEvent(display(), &event);
      layout->handle(event);
    }
  }
};

KeyState::KeyState(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

KeyState::~KeyState() {
  if (impl_) impl_->layout.reset();
}

Result<std::unique_ptr<KeyState>> KeyState::open() {
  auto impl = std::make_unique<Impl>();
  impl->connection = detail::XConnection::open();
  if (!impl->connection) return error(errc::input_window_unavailable);
  int opcode = 0, event = 0, error = 0, major = 2, minor = 2;
  impl->pointer_queries = XQueryExtension(impl->display(), "XInputExtension", &opcode, &event, &error) &&
                          XIQueryVersion(impl->display(), &major, &minor) == Success;
  impl->layout = std::make_unique<detail::XkbLayout>(impl->display());
  return std::unique_ptr<KeyState>(new KeyState(std::move(impl)));
}

std::bitset<256> KeyState::keys_down() {
  std::lock_guard lock(impl_->mutex);
  char keys[32] = {};
  XQueryKeymap(impl_->display(), keys);
  // After the answer, so that a layout change the server made before it is taken first.
  impl_->follow_layout();
  std::bitset<256> down;
  for (unsigned keycode = kFirstKeycode; keycode < 256; ++keycode) {
    std::uint16_t& held = impl_->held_codes[keycode];
    if ((keys[keycode / 8] & (1 << (keycode % 8))) == 0) {
      held = 0;
      continue;
    }
    if (held == 0) held = impl_->layout->code(keycode);
    if (held != 0) down.set(held);
    auto linux_key = static_cast<std::uint16_t>(keycode - kFirstKeycode);
    if (auto side = side_specific_code(linux_key)) down.set(*side);
  }
  return down;
}

std::optional<std::string> KeyState::keysym_name(std::uint16_t code) {
  if (auto digit = keypad_digit_name(code)) return digit;
  std::lock_guard lock(impl_->mutex);
  impl_->follow_layout();
  KeySym keysym = impl_->layout->keysym_of_code(code);
  if (keysym == 0) return std::nullopt;
  const char* name = XKeysymToString(keysym);
  if (name == nullptr) return std::nullopt;
  return std::string(name);
}

std::bitset<5> KeyState::mouse_buttons_down() {
  std::lock_guard lock(impl_->mutex);
  std::bitset<5> down;
  if (!impl_->pointer_queries) return down;
  Display* display = impl_->display();
  int pointer = 0;
  if (!XIGetClientPointer(display, None, &pointer)) return down;
  Window root = 0, child = 0;
  double root_x = 0, root_y = 0, x = 0, y = 0;
  XIButtonState buttons{};
  XIModifierState modifiers{};
  XIGroupState group{};
  // The core pointer query knows buttons 1 to 5 only; this one also the two extra buttons.
  if (XIQueryPointer(display, pointer, DefaultRootWindow(display), &root, &child, &root_x, &root_y,
                     &x, &y, &buttons, &modifiers, &group)) {
    for (int button = 0; button < kMouseButtonCount; ++button) {
      unsigned x_button = x_button_of(button);
      down[button] =
          static_cast<int>(x_button / 8) < buttons.mask_len && XIMaskIsSet(buttons.mask, x_button);
    }
  }
  if (buttons.mask != nullptr) std::free(buttons.mask);
  return down;
}

}  // namespace nubrel::platform::input
