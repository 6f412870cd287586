// Display texts of input codes: Windows virtual-key codes, 0x100 + index for mouse buttons,
// 0x200 + button number for controller buttons.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace nubrel::input_engine {

// Shift, Ctrl, Alt (16 to 18, 160 to 165) and the two Windows keys (91, 92).
bool is_modifier_code(std::uint16_t code);

// "KeyA", "F5", "Ctrl", "Mouse 4", "Joystick 3", else "Key " and the decimal code.
std::string key_name(std::uint16_t code);

std::vector<std::string> key_names_of(std::span<const std::uint16_t> codes);

// "Ctrl+Shift+KeyA": the modifier words in a fixed order, then the main key's table name;
// nothing when the main key has no table name (modifiers, mouse and controller buttons).
std::optional<std::string> shortcut_text(std::span<const std::uint16_t> modifiers,
                                         std::uint16_t code);

}  // namespace nubrel::input_engine
