#include "platform/input/mouse_buttons.h"

namespace nubrel::platform::input {

namespace {

struct MouseButton {
  unsigned x_button;
  std::uint16_t virtual_key;
  // RI_MOUSE_BUTTON_n_DOWN and _UP.
  std::uint16_t raw_down;
  std::uint16_t raw_up;
};

constexpr MouseButton kButtons[kMouseButtonCount] = {
    {1, 0x01, 0x0001, 0x0002},
    {3, 0x02, 0x0004, 0x0008},
    {2, 0x04, 0x0010, 0x0020},
    {8, 0x05, 0x0040, 0x0080},
    {9, 0x06, 0x0100, 0x0200},
};

}  // namespace

std::optional<int> mouse_button_index(unsigned x_button) {
  for (int index = 0; index < kMouseButtonCount; ++index) {
    if (kButtons[index].x_button == x_button) return index;
  }
  return std::nullopt;
}

unsigned x_button_of(int mouse_button_index) { return kButtons[mouse_button_index].x_button; }

std::uint16_t virtual_key_of(int mouse_button_index) {
  return kButtons[mouse_button_index].virtual_key;
}

std::vector<ButtonFlagChange> raw_button_changes(std::uint16_t button_flags) {
  std::vector<ButtonFlagChange> changes;
  for (int index = 0; index < kMouseButtonCount; ++index) {
    if (button_flags & kButtons[index].raw_down) changes.push_back({index, true});
    if (button_flags & kButtons[index].raw_up) changes.push_back({index, false});
  }
  return changes;
}

}  // namespace nubrel::platform::input
