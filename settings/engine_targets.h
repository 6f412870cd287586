// What the saved preferences and the account's changes set in the audio engine. Declared here,
// below the engine, so settings and service name them without knowing the engine; the engine
// takes them as its roles.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "base/uuid.h"
#include "settings/audio_settings.h"

namespace nubrel::settings {

// Push-to-talk's and voice activation's networks; nothing clears a target.
class TransmitTargets {
 public:
  virtual ~TransmitTargets() = default;
  virtual void set_voice_activation_network(std::optional<Uuid> network) = 0;
  virtual void set_ptt_target(std::optional<Uuid> network) = 0;
};

// What the saved preferences set in the engine.
class EngineSettings {
 public:
  virtual ~EngineSettings() = default;
  virtual void set_tx_attenuation(bool enabled, float level_db) = 0;
  virtual void apply_participant_volumes(std::map<std::string, float> volumes) = 0;
  virtual void apply_participant_volume(const std::string& participant, float gain) = 0;
  virtual void set_capture_settings(const Dsp& dsp) = 0;
  virtual void play_network_change_cue() = 0;
};

}  // namespace nubrel::settings
