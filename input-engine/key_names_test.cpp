#include "input-engine/key_names.h"

#include <gtest/gtest.h>

namespace nubrel::input_engine {
namespace {

TEST(KeyNames, NamesEveryKindOfCode) {
  struct Case {
    std::uint16_t code;
    std::string_view name;
  };
  const Case cases[] = {
      {65, "KeyA"},
      {90, "KeyZ"},
      {48, "Digit0"},
      {57, "Digit9"},
      {96, "Numpad0"},
      {105, "Numpad9"},
      {112, "F1"},
      {135, "F24"},
      {8, "Backspace"},
      {222, "Quote"},
      {106, "NumpadMultiply"},
      {40, "ArrowDown"},
      {17, "Ctrl"},
      {163, "Ctrl"},
      {18, "Alt"},
      {165, "Alt"},
      {16, "Shift"},
      {161, "Shift"},
      {91, "Windows"},
      {92, "Windows"},
      {0x100, "Mouse 1"},
      {259, "Mouse 4"},
      {0x104, "Mouse 5"},
      {0x201, "Joystick 1"},
      {0x2FF, "Joystick 255"},
      {93, "Key 93"},
      {108, "Key 108"},
      {255, "Key 255"},
      {7, "Key 7"},
      {223, "Key 223"},
      {0x105, "Key 261"},
      {0x200, "Key 512"},
      {0x300, "Key 768"},
      {0xFFFF, "Key 65535"},
  };
  for (const auto& c : cases) EXPECT_EQ(key_name(c.code), c.name) << c.code;
}

TEST(KeyNames, NamesOfAListKeepItsOrder) {
  EXPECT_TRUE(key_names_of({}).empty());
  const std::uint16_t codes[] = {17, 16, 65};
  EXPECT_EQ(key_names_of(codes), (std::vector<std::string>{"Ctrl", "Shift", "KeyA"}));
}

TEST(KeyNames, ShortcutTexts) {
  struct Case {
    std::vector<std::uint16_t> modifiers;
    std::uint16_t code;
    std::optional<std::string> text;
  };
  const Case cases[] = {
      {{162, 16}, 65, "Ctrl+Shift+KeyA"},
      {{16, 162}, 65, "Ctrl+Shift+KeyA"},
      {{17, 16}, 65, "Ctrl+Shift+KeyA"},
      {{}, 112, "F1"},
      {{17, 17, 162}, 65, "Ctrl+KeyA"},
      {{92}, 32, "Super+Space"},
      {{65}, 66, "KeyB"},
      {{91, 16, 18, 17}, 46, "Ctrl+Alt+Shift+Super+Delete"},
      {{17}, 17, std::nullopt},
      {{17}, 0x100, std::nullopt},
      {{}, 0x203, std::nullopt},
      {{16}, 93, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(shortcut_text(c.modifiers, c.code), c.text) << c.code;
}

TEST(KeyNames, ModifierCodes) {
  int count = 0;
  for (std::uint32_t code = 0; code <= 0xFFFF; ++code)
    count += is_modifier_code(static_cast<std::uint16_t>(code));
  EXPECT_EQ(count, 11);
  EXPECT_TRUE(is_modifier_code(92));
  EXPECT_FALSE(is_modifier_code(93));
}

}  // namespace
}  // namespace nubrel::input_engine
