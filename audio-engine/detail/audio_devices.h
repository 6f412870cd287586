// Sound devices by name: the lookup the device thread opens streams with and the listing the
// page's device choosers show. Both take the layer's order, so a listed name is found again.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/json_record.h"
#include "base/result.h"
#include "platform/sound/sound_system.h"

namespace nubrel::audio_engine {

struct AudioDevice {
  std::string id;  // the device's name, as for `name`
  std::string name;
  bool input = false;
  friend bool operator==(const AudioDevice&, const AudioDevice&) = default;
};

const JsonRecordTable<AudioDevice>& json_record_table(JsonTag<AudioDevice>);

// An absent or empty name is the default device ("no_audio_device" when there is none); any
// other name must match exactly, letter case included ("audio_device_disconnected").
Result<platform::sound::Device> find_audio_device(platform::sound::SoundSystem& sound, platform::sound::Direction direction,
                                        const std::optional<std::string>& name);

// Every input device, then every output device.
Result<std::vector<AudioDevice>> list_audio_devices(platform::sound::SoundSystem& sound);

}  // namespace nubrel::audio_engine
