// One entry of the input-device list.
#pragma once

#include <string>

#include "base/json_record.h"

namespace nubrel::input_engine {

struct InputDevice {
  std::string id;  // the device identity, as in InputEvent
  std::string name;  // as the device names itself
  bool available = true;
};

const JsonRecordTable<InputDevice>& json_record_table(JsonTag<InputDevice>);

}  // namespace nubrel::input_engine
