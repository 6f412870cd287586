// Linux keys as Windows virtual-key codes, so that a stored binding means the same key on every
// system (the mouse buttons' table is mouse_buttons.h).
#pragma once

#include <linux/input-event-codes.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace nubrel::platform::input {

// Linux key numbers (evdev KEY_*, the X keycode minus 8) below this one may have a code.
inline constexpr std::size_t kLinuxKeyCount = KEY_MICMUTE + 1;

// The first-level keysym of each Linux key in one layout group; 0 where it has none.
using LayoutKeysyms = std::array<std::uint32_t, kLinuxKeyCount>;
// The code of each Linux key; 0 for keys without a code.
using LayoutCodes = std::array<std::uint16_t, kLinuxKeyCount>;

// The codes Windows gives the keys in that layout: a letter by its symbol wherever it sits, the
// digit row and the keys that type no character by their place, and a punctuation key by its
// symbol's code, else its place's, else a free one, never a letter's: no two keys that type
// characters share a code. A layout without Latin letters keeps every key at its place.
LayoutCodes virtual_keys_of(const LayoutKeysyms& keysyms);

// 160 to 165 for the left and right Shift, Ctrl and Alt keys: only key-state questions use them.
std::optional<std::uint16_t> side_specific_code(std::uint16_t linux_key);

}  // namespace nubrel::platform::input
