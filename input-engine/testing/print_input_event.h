// Readable events in test failures.
#pragma once

#include <ostream>

#include "input-engine/input_event.h"

namespace nubrel::input_engine {

inline void PrintTo(const InputEvent& event, std::ostream* out) {
  *out << "{" << event.device << ", 0x" << std::hex << event.code << std::dec << ", "
       << (event.pressed ? "pressed" : "released") << "}";
}

}  // namespace nubrel::input_engine
