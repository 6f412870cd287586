#include "input-engine/key_names.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace nubrel::input_engine {

namespace {

constexpr std::uint16_t kFirstTableCode = 8;
constexpr std::uint16_t kLastTableCode = 222;

using KeyTable = std::array<std::string_view, kLastTableCode - kFirstTableCode + 1>;

consteval KeyTable build_key_table() {
  KeyTable table{};
  auto set = [&table](std::uint16_t code, std::string_view name) {
    table[code - kFirstTableCode] = name;
  };
  set(8, "Backspace");
  set(9, "Tab");
  set(13, "Enter");
  set(19, "Pause");
  set(20, "CapsLock");
  set(27, "Escape");
  set(32, "Space");
  set(33, "PageUp");
  set(34, "PageDown");
  set(35, "End");
  set(36, "Home");
  set(37, "ArrowLeft");
  set(38, "ArrowUp");
  set(39, "ArrowRight");
  set(40, "ArrowDown");
  set(44, "PrintScreen");
  set(45, "Insert");
  set(46, "Delete");
  constexpr std::string_view kDigits[] = {"Digit0", "Digit1", "Digit2", "Digit3", "Digit4",
                                          "Digit5", "Digit6", "Digit7", "Digit8", "Digit9"};
  constexpr std::string_view kNumpad[] = {"Numpad0", "Numpad1", "Numpad2", "Numpad3", "Numpad4",
                                          "Numpad5", "Numpad6", "Numpad7", "Numpad8", "Numpad9"};
  for (std::uint16_t d = 0; d < 10; ++d) {
    set(48 + d, kDigits[d]);
    set(96 + d, kNumpad[d]);
  }
  constexpr std::string_view kLetters[] = {"KeyA", "KeyB", "KeyC", "KeyD", "KeyE", "KeyF", "KeyG",
                                           "KeyH", "KeyI", "KeyJ", "KeyK", "KeyL", "KeyM", "KeyN",
                                           "KeyO", "KeyP", "KeyQ", "KeyR", "KeyS", "KeyT", "KeyU",
                                           "KeyV", "KeyW", "KeyX", "KeyY", "KeyZ"};
  for (std::uint16_t i = 0; i < 26; ++i) set(65 + i, kLetters[i]);
  set(106, "NumpadMultiply");
  set(107, "NumpadAdd");
  set(109, "NumpadSubtract");
  set(110, "NumpadDecimal");
  set(111, "NumpadDivide");
  constexpr std::string_view kFunctionKeys[] = {
      "F1",  "F2",  "F3",  "F4",  "F5",  "F6",  "F7",  "F8",  "F9",  "F10", "F11", "F12",
      "F13", "F14", "F15", "F16", "F17", "F18", "F19", "F20", "F21", "F22", "F23", "F24"};
  for (std::uint16_t n = 1; n <= 24; ++n) set(111 + n, kFunctionKeys[n - 1]);
  set(144, "NumLock");
  set(145, "ScrollLock");
  set(186, "Semicolon");
  set(187, "Equal");
  set(188, "Comma");
  set(189, "Minus");
  set(190, "Period");
  set(191, "Slash");
  set(192, "Backquote");
  set(219, "BracketLeft");
  set(220, "Backslash");
  set(221, "BracketRight");
  set(222, "Quote");
  return table;
}

constexpr KeyTable kKeyTable = build_key_table();

std::string_view table_name(std::uint16_t code) {
  if (code < kFirstTableCode || code > kLastTableCode) return {};
  return kKeyTable[code - kFirstTableCode];
}

enum class ModifierGroup { none, ctrl, alt, shift, windows };

ModifierGroup modifier_group(std::uint16_t code) {
  switch (code) {
    case 17:
    case 162:
    case 163:
      return ModifierGroup::ctrl;
    case 18:
    case 164:
    case 165:
      return ModifierGroup::alt;
    case 16:
    case 160:
    case 161:
      return ModifierGroup::shift;
    case 91:
    case 92:
      return ModifierGroup::windows;
    default:
      return ModifierGroup::none;
  }
}

}  // namespace

bool is_modifier_code(std::uint16_t code) { return modifier_group(code) != ModifierGroup::none; }

std::string key_name(std::uint16_t code) {
  if (auto name = table_name(code); !name.empty()) return std::string(name);
  switch (modifier_group(code)) {
    case ModifierGroup::ctrl:
      return "Ctrl";
    case ModifierGroup::alt:
      return "Alt";
    case ModifierGroup::shift:
      return "Shift";
    case ModifierGroup::windows:
      return "Windows";
    case ModifierGroup::none:
      break;
  }
  if (code >= 0x100 && code <= 0x104) return "Mouse " + std::to_string(code - 255);
  if (code >= 0x201 && code <= 0x2FF) return "Joystick " + std::to_string(code - 512);
  return "Key " + std::to_string(code);
}

std::vector<std::string> key_names_of(std::span<const std::uint16_t> codes) {
  std::vector<std::string> names;
  names.reserve(codes.size());
  for (auto code : codes) names.push_back(key_name(code));
  return names;
}

std::optional<std::string> shortcut_text(std::span<const std::uint16_t> modifiers,
                                         std::uint16_t code) {
  auto main_name = table_name(code);
  if (main_name.empty()) return std::nullopt;
  auto held = [&modifiers](ModifierGroup group) {
    return std::any_of(modifiers.begin(), modifiers.end(),
                       [group](std::uint16_t m) { return modifier_group(m) == group; });
  };
  std::string text;
  const std::pair<ModifierGroup, std::string_view> kParts[] = {{ModifierGroup::ctrl, "Ctrl"},
                                                               {ModifierGroup::alt, "Alt"},
                                                               {ModifierGroup::shift, "Shift"},
                                                               {ModifierGroup::windows, "Super"}};
  for (const auto& [group, word] : kParts) {
    if (held(group)) {
      text += word;
      text += '+';
    }
  }
  text += main_name;
  return text;
}

}  // namespace nubrel::input_engine
