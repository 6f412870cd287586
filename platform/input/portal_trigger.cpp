// Triggers in the portal's syntax are plain text: the client on every system builds them.
#include <algorithm>
#include <string>

#include "platform/input/input_sources.h"

namespace nubrel::platform::input {

namespace {

// In the order a trigger names them. The portal's modifiers have no side.
constexpr std::string_view kModifierNames[] = {"CTRL", "ALT", "SHIFT", "LOGO"};

std::string_view modifier_name(std::uint16_t code) {
  switch (code) {
    case 17:
    case 162:
    case 163:
      return "CTRL";
    case 18:
    case 164:
    case 165:
      return "ALT";
    case 16:
    case 160:
    case 161:
      return "SHIFT";
    case 91:
    case 92:
      return "LOGO";
    default:
      return {};
  }
}

}  // namespace

std::string portal_trigger(std::span<const std::uint16_t> modifiers, std::string_view key) {
  std::string trigger;
  for (std::string_view name : kModifierNames) {
    bool held = std::any_of(modifiers.begin(), modifiers.end(),
                            [&](std::uint16_t code) { return modifier_name(code) == name; });
    if (held) trigger += std::string(name) + "+";
  }
  return trigger + std::string(key);
}

}  // namespace nubrel::platform::input
