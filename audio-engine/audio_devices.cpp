#include "audio-engine/detail/audio_devices.h"

#include <algorithm>

namespace nubrel::audio_engine {

const JsonRecordTable<AudioDevice>& json_record_table(JsonTag<AudioDevice>) {
  static const JsonRecordTable<AudioDevice> table("AudioDevice", AudioDevice{},
                                                  {
                                                      json_field("id", &AudioDevice::id),
                                                      json_field("name", &AudioDevice::name),
                                                      json_field("input", &AudioDevice::input),
                                                  });
  return table;
}

Result<platform::sound::Device> find_audio_device(platform::sound::SoundSystem& sound, platform::sound::Direction direction,
                                        const std::optional<std::string>& name) {
  if (!name || name->empty()) {
    NUBREL_TRY(auto found, sound.default_device(direction));
    if (!found) return error(errc::no_audio_device);
    return std::move(*found);
  }
  NUBREL_TRY(auto devices, sound.devices(direction));
  auto match = std::find_if(devices.begin(), devices.end(),
                            [&](const platform::sound::Device& device) { return device.name == *name; });
  if (match == devices.end()) return error(errc::audio_device_disconnected);
  return std::move(*match);
}

Result<std::vector<AudioDevice>> list_audio_devices(platform::sound::SoundSystem& sound) {
  std::vector<AudioDevice> listed;
  for (auto direction : {platform::sound::Direction::input, platform::sound::Direction::output}) {
    NUBREL_TRY(auto devices, sound.devices(direction));
    for (const auto& device : devices) {
      listed.push_back({device.name, device.name, direction == platform::sound::Direction::input});
    }
  }
  return listed;
}

}  // namespace nubrel::audio_engine
