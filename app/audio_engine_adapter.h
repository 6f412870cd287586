// The real engine seen through the application core's interfaces: the port of set-up and the
// tasks, the preference commands' engine and the level commands' engine.
#pragma once

#include <memory>

#include "app/level_commands.h"
#include "app/engine_port.h"
#include "audio-engine/audio_engine.h"
#include "audio-engine/device_requests.h"
#include "audio-engine/voice_sessions.h"
#include "settings/preference_services.h"

namespace nubrel::app {

class AudioEngineAdapter final : public AudioEnginePort, public AudioLevels {
 public:
  // Starts the two threads that carry the engine's broadcasts into the core's channels.
  AudioEngineAdapter(std::shared_ptr<audio_engine::AudioEngine> engine, audio_engine::DeviceRequestSender requests,
                     std::shared_ptr<audio_engine::GuardedSessions> sessions);

  void set_tx_attenuation(bool enabled, float db) override;
  Status select_audio_devices(const std::optional<std::string>& input,
                              const std::optional<std::string>& output) override;
  BroadcastReceiver<TransmitState> subscribe_transmit_state() override { return transmit_.subscribe(); }
  TransmitState current_transmit_state() override;
  BroadcastReceiver<settings::VoiceState> subscribe_voice_state() override { return voice_.subscribe(); }
  boost::asio::awaitable<Status> connect_voice(settings::Preferences preferences, Json networks) override;
  boost::asio::awaitable<void> disconnect_voice() override;
  boost::asio::awaitable<std::vector<settings::NetworkDiagnostics>> collect_session_stats() override;
  std::uint8_t connection_quality_level() override;
  settings::MixerDiagnostics mixer_diagnostics() override { return engine_->collect_mixer_diagnostics(); }
  std::uint64_t dropped_capture_frames() override { return engine_->dropped_capture_frames(); }
  bool input_alive() override { return engine_->input_alive.load(); }
  bool output_alive() override { return engine_->output_alive.load(); }

  void set_voice_activation_network(std::optional<Uuid> network) override;
  void set_ptt_target(std::optional<Uuid> network) override;
  void apply_participant_volumes(std::map<std::string, float> volumes) override;
  void apply_participant_volume(const std::string& participant, float gain) override;
  void set_capture_settings(const settings::Dsp& dsp) override { engine_->apply_dsp(dsp); }
  void play_network_change_cue() override { engine_->play_network_change_cue(); }

  settings::LevelMeter capture_level() const override;
  Status set_microphone_monitor(bool enabled) override { return engine_->set_microphone_monitor(enabled); }
  int connection_quality_level() const override;

 private:
  std::shared_ptr<audio_engine::AudioEngine> engine_;
  audio_engine::DeviceRequestSender requests_;
  std::shared_ptr<audio_engine::GuardedSessions> sessions_;
  BroadcastSender<TransmitState> transmit_{audio_engine::kBroadcastCapacity};
  BroadcastSender<settings::VoiceState> voice_{audio_engine::kBroadcastCapacity};
};

}  // namespace nubrel::app
