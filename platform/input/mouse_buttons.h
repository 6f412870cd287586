// The five mouse buttons a binding can name, by index (0 left, 1 right, 2 middle, 3 and 4 the
// two extra buttons), and what each system calls them: one table for the X and the raw-input
// sources, so that a stored binding means the same button on every system.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace nubrel::platform::input {

inline constexpr int kMouseButtonCount = 5;

// 0 to 4 for X buttons 1, 3, 2, 8 and 9 (left, right, middle, back, forward); nothing for the
// wheel (4 to 7) and every other button.
std::optional<int> mouse_button_index(unsigned x_button);
unsigned x_button_of(int mouse_button_index);

// The Windows virtual key that key-state questions ask for the button: 1, 2, 4, 5 and 6.
std::uint16_t virtual_key_of(int mouse_button_index);

struct ButtonFlagChange {
  int button = 0;
  bool pressed = false;
  friend bool operator==(const ButtonFlagChange&, const ButtonFlagChange&) = default;
};

// The button changes one raw-input mouse report carries in its button flags, button by button
// and for each its press before its release; the wheel's flags carry none.
std::vector<ButtonFlagChange> raw_button_changes(std::uint16_t button_flags);

}  // namespace nubrel::platform::input
