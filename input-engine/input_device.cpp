#include "input-engine/input_device.h"

#include "base/unicode_text.h"
#include "input-engine/input_event.h"

namespace nubrel::input_engine {

const JsonRecordTable<InputDevice>& json_record_table(JsonTag<InputDevice>) {
  static const JsonRecordTable<InputDevice> table(
      "InputDevice", InputDevice{},
      {
          json_field("id", &InputDevice::id),
          json_field("name", &InputDevice::name),
          json_field("available", &InputDevice::available),
      });
  return table;
}

std::string device_identity(std::string_view device_text) {
  std::string identity = kDevicePrefix;
  identity += replace_invalid_utf8(device_text);
  return identity;
}

}  // namespace nubrel::input_engine
