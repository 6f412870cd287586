// GetAsyncKeyState answers for the keys and buttons held at this instant, also those held before
// the client started, whichever window has the focus.
#include <windows.h>

#include "platform/input/input_sources.h"
#include "platform/input/mouse_buttons.h"

namespace nubrel::platform::input {

namespace {

bool held(int virtual_key) { return (GetAsyncKeyState(virtual_key) & 0x8000) != 0; }

bool is_mouse_button_key(int virtual_key) {
  for (int button = 0; button < kMouseButtonCount; ++button) {
    if (virtual_key_of(button) == virtual_key) return true;
  }
  return false;
}

}  // namespace

struct KeyState::Impl {};

KeyState::KeyState(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
KeyState::~KeyState() = default;

Result<std::unique_ptr<KeyState>> KeyState::open() {
  return std::unique_ptr<KeyState>(new KeyState(std::make_unique<Impl>()));
}

// Its codes are the virtual keys themselves, the side-specific modifiers among them.
std::bitset<256> KeyState::keys_down() {
  std::bitset<256> down;
  for (int code = 1; code <= 254; ++code) {
    if (!is_mouse_button_key(code) && held(code)) down.set(static_cast<std::size_t>(code));
  }
  return down;
}

std::bitset<5> KeyState::mouse_buttons_down() {
  std::bitset<5> down;
  for (int button = 0; button < kMouseButtonCount; ++button) {
    down[button] = held(virtual_key_of(button));
  }
  return down;
}

// Windows has no keysyms; only the desktop portal's shortcuts, which it lacks, ask for them.
std::optional<std::string> KeyState::keysym_name(std::uint16_t) { return std::nullopt; }

}  // namespace nubrel::platform::input
