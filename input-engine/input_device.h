// One entry of the input-device list.
#pragma once

#include <string>
#include <string_view>

#include "base/json_record.h"

namespace nubrel::input_engine {

struct InputDevice {
  std::string id;  // the device identity, as in InputEvent
  std::string name;  // as the device names itself
  bool available = true;
};

const JsonRecordTable<InputDevice>& json_record_table(JsonTag<InputDevice>);

// The identity of a device from the system's text for it: the prefix and that text, with any
// byte that is no UTF-8 replaced, since identities travel as JSON text. The same text always
// gives the same identity.
std::string device_identity(std::string_view device_text);

}  // namespace nubrel::input_engine
