// The three commands that only read or switch the audio engine: capture_meter, microphone_test
// and connection_quality.
#pragma once

#include <memory>

#include "app/command_registry.h"
#include "settings/event_records.h"
#include "base/result.h"

namespace nubrel::app {

// What these commands need of the audio engine.
class AudioLevels {
 public:
  virtual ~AudioLevels() = default;
  virtual settings::LevelMeter capture_level() const = 0;
  virtual Status set_microphone_monitor(bool enabled) = 0;
  virtual int connection_quality_level() const = 0;  // 1..3, 1 without a voice session
};

Status register_audio_commands(CommandRegistry& registry, std::shared_ptr<AudioLevels> engine);

}  // namespace nubrel::app
