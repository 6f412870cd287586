// One press or release as the raw-input thread reports it.
#pragma once

#include <cstdint>
#include <string>

namespace nubrel::input_engine {

// The device text, a key, mouse or controller code (0xFFFF: the device was removed) and the
// pressed flag.
struct InputEvent {
  std::string device;
  std::uint16_t code = 0;
  bool pressed = false;
  friend bool operator==(const InputEvent&, const InputEvent&) = default;
};

}  // namespace nubrel::input_engine
