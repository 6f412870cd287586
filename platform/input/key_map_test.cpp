#include "platform/input/key_map.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

namespace nubrel::platform::input {
namespace {

// Keysyms at the first level, as the layouts give them.
constexpr std::uint32_t kNoSymbol = 0;
constexpr std::uint32_t kAmpersand = '&';
constexpr std::uint32_t kComma = ',';
constexpr std::uint32_t kControlL = 0xffe3;
constexpr std::uint32_t kCyrillicEf = 0x6c6;
constexpr std::uint32_t kKeypadHome = 0xff95;

TEST(KeyMap, KeysBecomeVirtualKeyCodes) {
  struct Case {
    const char* what;
    std::uint16_t key;
    std::uint32_t keysym;
    std::optional<std::uint16_t> code;
  };
  const Case cases[] = {
      {"US A", KEY_A, 'a', 0x41},
      {"AZERTY: the US Q place types a", KEY_Q, 'a', 0x41},
      {"AZERTY: the US A place types q", KEY_A, 'q', 0x51},
      {"AZERTY: the US semicolon place types m", KEY_SEMICOLON, 'm', 0x4D},
      {"an upper-case keysym", KEY_B, 'B', 0x42},
      {"AZERTY digit row keeps its digit", KEY_1, kAmpersand, 0x31},
      {"AZERTY: M place types a comma, keeps its place", KEY_M, kComma, 0x4D},
      {"Cyrillic letters keep the US places", KEY_A, kCyrillicEf, 0x41},
      {"without a keysym", KEY_Z, kNoSymbol, 0x5A},
      {"digit 0", KEY_0, '0', 0x30},
      {"left Ctrl", KEY_LEFTCTRL, kControlL, 17},
      {"right Ctrl", KEY_RIGHTCTRL, kNoSymbol, 17},
      {"left Shift", KEY_LEFTSHIFT, kNoSymbol, 16},
      {"right Shift", KEY_RIGHTSHIFT, kNoSymbol, 16},
      {"left Alt", KEY_LEFTALT, kNoSymbol, 18},
      {"AltGr", KEY_RIGHTALT, kNoSymbol, 18},
      {"left Super", KEY_LEFTMETA, kNoSymbol, 91},
      {"right Super", KEY_RIGHTMETA, kNoSymbol, 92},
      {"menu", KEY_COMPOSE, kNoSymbol, 93},
      {"F1", KEY_F1, kNoSymbol, 112},
      {"F12", KEY_F12, kNoSymbol, 123},
      {"F13", KEY_F13, kNoSymbol, 124},
      {"F24", KEY_F24, kNoSymbol, 135},
      {"keypad 7 with num lock off", KEY_KP7, kKeypadHome, 103},
      {"keypad 0", KEY_KP0, kNoSymbol, 96},
      {"keypad multiply", KEY_KPASTERISK, kNoSymbol, 106},
      {"keypad add", KEY_KPPLUS, kNoSymbol, 107},
      {"keypad subtract", KEY_KPMINUS, kNoSymbol, 109},
      {"keypad decimal", KEY_KPDOT, kNoSymbol, 110},
      {"keypad divide", KEY_KPSLASH, kNoSymbol, 111},
      {"keypad enter", KEY_KPENTER, kNoSymbol, 13},
      {"num lock", KEY_NUMLOCK, kNoSymbol, 144},
      {"home", KEY_HOME, kNoSymbol, 36},
      {"page down", KEY_PAGEDOWN, kNoSymbol, 34},
      {"arrow left", KEY_LEFT, kNoSymbol, 37},
      {"arrow down", KEY_DOWN, kNoSymbol, 40},
      {"insert", KEY_INSERT, kNoSymbol, 45},
      {"delete", KEY_DELETE, kNoSymbol, 46},
      {"print screen", KEY_SYSRQ, kNoSymbol, 44},
      {"pause", KEY_PAUSE, kNoSymbol, 19},
      {"escape", KEY_ESC, kNoSymbol, 27},
      {"space", KEY_SPACE, ' ', 32},
      {"backquote", KEY_GRAVE, '`', 192},
      {"bracket left", KEY_LEFTBRACE, '[', 219},
      {"quote", KEY_APOSTROPHE, '\'', 222},
      {"the key beside left Shift", KEY_102ND, '<', 226},
      {"play/pause", KEY_PLAYPAUSE, kNoSymbol, 179},
      {"next track", KEY_NEXTSONG, kNoSymbol, 176},
      {"mute", KEY_MUTE, kNoSymbol, 173},
      {"volume up", KEY_VOLUMEUP, kNoSymbol, 175},
      {"a key without a code", KEY_POWER, kNoSymbol, std::nullopt},
      {"a number beyond the keys", 0xFFFF, kNoSymbol, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(virtual_key_of(c.key, c.keysym), c.code) << c.what;
}

TEST(KeyMap, SideSpecificModifierCodesNameOneKey) {
  EXPECT_TRUE(key_reports(162, KEY_LEFTCTRL, kControlL));
  EXPECT_TRUE(key_reports(17, KEY_LEFTCTRL, kControlL));
  EXPECT_FALSE(key_reports(163, KEY_LEFTCTRL, kControlL));
  EXPECT_TRUE(key_reports(163, KEY_RIGHTCTRL, kNoSymbol));
  EXPECT_TRUE(key_reports(161, KEY_RIGHTSHIFT, kNoSymbol));
  EXPECT_TRUE(key_reports(164, KEY_LEFTALT, kNoSymbol));
  EXPECT_TRUE(key_reports(165, KEY_RIGHTALT, kNoSymbol));
  EXPECT_FALSE(key_reports(160, KEY_A, 'a'));
}

TEST(KeyMap, MouseButtonsSkipTheWheel) {
  const std::pair<unsigned, std::optional<int>> cases[] = {
      {1, 0}, {3, 1}, {2, 2}, {8, 3}, {9, 4},
      {4, std::nullopt}, {5, std::nullopt}, {6, std::nullopt}, {7, std::nullopt},
      {0, std::nullopt}, {10, std::nullopt},
  };
  for (const auto& [x_button, index] : cases) {
    EXPECT_EQ(mouse_button_index(x_button), index) << x_button;
    if (index) {
      EXPECT_EQ(x_button_of(*index), x_button);
    }
  }
}

}  // namespace
}  // namespace nubrel::platform::input
