// Linux keys and X buttons as Windows virtual-key codes and mouse button indexes, so that a
// stored binding means the same key on every system.
#pragma once

#include <cstdint>
#include <optional>

namespace nubrel::platform::input {

// The code of a key from its Linux key number (evdev KEY_*, the X keycode minus 8) and the
// keysym that the layout gives it at the first level. Letters follow the layout, so the key that
// types "a" is 0x41 on any layout; every other key keeps the code of its physical place.
// Nothing for keys without a code.
std::optional<std::uint16_t> virtual_key_of(std::uint16_t linux_key, std::uint32_t keysym);

// Whether the key reports `code`: the code above, or a side-specific modifier code (160 to 165)
// that only `is_code_pressed` asks about.
bool key_reports(std::uint16_t code, std::uint16_t linux_key, std::uint32_t keysym);

// 0 to 4 for X buttons 1, 3, 2, 8 and 9 (left, right, middle, back, forward); nothing for the
// wheel (4 to 7) and every other button.
std::optional<int> mouse_button_index(unsigned x_button);
unsigned x_button_of(int mouse_button_index);

}  // namespace nubrel::platform::input
