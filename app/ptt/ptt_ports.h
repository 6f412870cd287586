// What push-to-talk reaches beyond its state: the audio engine's transmit side, the preferences
// file, and the input engine's device list and key state.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "audio-engine/engine.h"
#include "input-engine/input_device.h"

namespace nubrel::app::ptt {

using PttEngine = audio_engine::PushToTalk;

struct PttPorts {
  std::shared_ptr<PttEngine> engine;
  // Saves the preferences, taking their lock itself; its failure is ignored here.
  std::function<void()> write_preferences = [] {};
  std::function<std::vector<input_engine::InputDevice>()> list_input_devices = [] {
    return std::vector<input_engine::InputDevice>();
  };
  // One answer per code from one look at the system; nothing for codes it keeps no state of.
  std::function<std::vector<std::optional<bool>>(std::span<const std::uint16_t> codes)> codes_pressed =
      [](std::span<const std::uint16_t> codes) { return std::vector<std::optional<bool>>(codes.size()); };
};

}  // namespace nubrel::app::ptt
