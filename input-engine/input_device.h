// One entry of the input-device list.
#pragma once

#include <string>

namespace nubrel::input_engine {

struct InputDevice {
  std::string id;  // the device identity, as in InputEvent
  std::string name;
  bool available = true;
};

}  // namespace nubrel::input_engine
