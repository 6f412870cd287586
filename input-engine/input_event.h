// The engine's code space and records. Codes stay Windows virtual-key codes on every system, so
// that a stored binding means the same key everywhere: 0x01-0xFE keyboard keys, 0x100-0x104
// mouse buttons 1 to 5 (left, right, middle, two extra), 0x200 + n controller button n, 0xFFFF
// a removed device.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "base/blocking_channel.h"

namespace nubrel::input_engine {

inline constexpr std::uint16_t kFirstMouseCode = 0x100;
inline constexpr std::uint16_t kLastMouseCode = 0x104;
inline constexpr std::uint16_t kFirstControllerCode = 0x200;
inline constexpr std::uint16_t kDeviceRemovedCode = 0xFFFF;

// Device identities are this prefix and the device's stable text.
inline constexpr const char* kDevicePrefix = "raw:";

// One press, release or removal (always with `pressed` false).
struct InputEvent {
  std::string device;
  std::uint16_t code = 0;
  bool pressed = false;
  friend bool operator==(const InputEvent&, const InputEvent&) = default;
};

// The same code held on two devices is two entries.
struct HeldInput {
  std::string device;
  std::uint16_t code = 0;
  friend auto operator<=>(const HeldInput&, const HeldInput&) = default;
};

struct HeldInputHash {
  std::size_t operator()(const HeldInput& input) const {
    return std::hash<std::string>{}(input.device) * 31 + input.code;
  }
};

inline constexpr std::size_t kInputChannelCapacity = 128;
using InputChannel = BlockingChannel<InputEvent>;

}  // namespace nubrel::input_engine
