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
#include "service/account_state.h"
#include "settings/audio_settings.h"
#include "settings/diagnostics_records.h"
#include "settings/preference_services.h"

namespace nubrel::app {

// The network transmitted to, or nothing.
using TransmitState = std::optional<Uuid>;

// The preference side and the account side reach the engine through their own roles, which this
// port includes, so a missing member is a compile error.
class AudioEnginePort : public settings::PreferenceAudioEngine,
                        public service::TransmitTargets,
                        public service::VoiceRooms {
 public:
  // Both roles name the two transmit targets; one member of the engine serves both.
  using settings::PreferenceAudioEngine::set_ptt_target;
  using settings::PreferenceAudioEngine::set_voice_activation_network;

  // Blocking: waits for the device thread.
  virtual Status select_audio_devices(const std::optional<std::string>& input,
                                      const std::optional<std::string>& output) = 0;

  // Broadcasts of 64 entries.
  virtual BroadcastReceiver<TransmitState> subscribe_transmit_state() = 0;
  virtual TransmitState current_transmit_state() = 0;
  virtual BroadcastReceiver<settings::VoiceState> subscribe_voice_state() = 0;

  virtual boost::asio::awaitable<std::vector<settings::NetworkDiagnostics>> collect_session_stats() = 0;
  virtual std::uint8_t connection_quality_level() = 0;

  // Taken under the mixer lock.
  virtual settings::MixerDiagnostics mixer_diagnostics() = 0;
  virtual std::uint64_t dropped_capture_frames() = 0;
  virtual bool input_alive() = 0;
  virtual bool output_alive() = 0;
};

}  // namespace nubrel::app
