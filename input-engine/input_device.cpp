#include "input-engine/input_device.h"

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

}  // namespace nubrel::input_engine
