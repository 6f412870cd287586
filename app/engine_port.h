// What the application core uses of the audio engine and of the voice rooms that feed it. The
// engine's own adapter implements it; tests use a fake.
#pragma once

#include <boost/asio/awaitable.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "settings/event_records.h"
#include "base/broadcast.h"
#include "base/result.h"
#include "base/uuid.h"
#include "settings/audio_settings.h"
#include "settings/diagnostics_records.h"

namespace nubrel::app {

// The network transmitted to, or nothing.
using TransmitState = std::optional<Uuid>;

class AudioEnginePort {
 public:
  virtual ~AudioEnginePort() = default;

  // Settings fed from the preferences.
  virtual void replace_capture_settings(const settings::Dsp& dsp) = 0;
  virtual void apply_participant_volumes(const std::map<std::string, float>& volumes) = 0;
  virtual void set_tx_attenuation(bool enabled, float db) = 0;
  // Blocking: waits for the device thread.
  virtual Status select_audio_devices(const std::optional<std::string>& input,
                                      const std::optional<std::string>& output) = 0;

  // Broadcasts of 64 entries.
  virtual BroadcastReceiver<TransmitState> subscribe_transmit_state() = 0;
  virtual TransmitState current_transmit_state() = 0;
  virtual BroadcastReceiver<settings::VoiceState> subscribe_voice_state() = 0;

  // Leaves every voice room; announces "DISCONNECTED" for each.
  virtual boost::asio::awaitable<void> disconnect_voice() = 0;
  virtual boost::asio::awaitable<std::vector<settings::NetworkDiagnostics>> collect_session_stats() = 0;
  virtual std::uint8_t connection_quality_level() = 0;

  // Taken under the mixer lock.
  virtual settings::MixerDiagnostics mixer_diagnostics() = 0;
  virtual std::uint64_t dropped_capture_frames() = 0;
  virtual bool input_alive() = 0;
  virtual bool output_alive() = 0;
};

}  // namespace nubrel::app
