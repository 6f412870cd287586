// The real engine behind the front door: it owns the engine's state, the sound system, the voice
// sessions, its voice room session and the device and capture threads, which it stops and joins
// as it goes.
#pragma once

#include <memory>

#include "audio-engine/detail/audio_engine.h"
#include "audio-engine/detail/device_supervisor.h"
#include "audio-engine/detail/engine_capture.h"
#include "audio-engine/detail/voice_sessions.h"
#include "audio-engine/engine.h"
#include "platform/sound/sound_system.h"

namespace nubrel::audio_engine {

struct EngineParts {
  std::shared_ptr<AudioEngine> engine;
  std::shared_ptr<platform::sound::SoundSystem> sound;
  std::shared_ptr<GuardedSessions> sessions;
  boost::asio::any_io_executor blocking;
  DeviceThread device;
  CaptureThreads capture;
};

class StartedEngine final : public RunningEngine {
 public:
  StartedEngine(EngineParts parts, std::shared_ptr<VoiceRoomSession> voice);

  void set_voice_activation_network(std::optional<Uuid> network) override;
  void set_ptt_target(std::optional<Uuid> network) override;
  Status may_transmit_on(const Uuid& network) override;
  void set_microphone_muted(bool muted) override;
  void set_deafen(bool deafen) override;

  void set_tx_attenuation(bool enabled, float level_db) override;
  void apply_participant_volumes(std::map<std::string, float> volumes) override;
  void apply_participant_volume(const std::string& participant, float gain) override;
  void set_capture_settings(const settings::Dsp& dsp) override;
  void play_network_change_cue() override;

  settings::LevelMeter capture_level() const override;
  Status set_microphone_monitor(bool enabled) override;
  ConnectionQuality connection_quality_level() const override;
  boost::asio::awaitable<ConnectionQuality> measure_connection_quality() override;

  settings::MixerDiagnostics mixer_diagnostics() override;
  std::uint64_t dropped_capture_frames() const override;
  bool input_alive() const override;
  bool output_alive() const override;
  boost::asio::awaitable<std::vector<settings::NetworkDiagnostics>> collect_session_stats() override;

  boost::asio::awaitable<Status> connect_voice(settings::Preferences preferences,
                                               service::NetworkList networks) override;
  boost::asio::awaitable<void> disconnect_voice() override;
  void apply_network_settings(const settings::Preferences& preferences) override;

  Status select_audio_devices(const std::optional<std::string>& input,
                              const std::optional<std::string>& output) override;
  BroadcastReceiver<TransmitState> subscribe_transmit_state() override;
  TransmitState current_transmit_state() override;
  BroadcastReceiver<settings::VoiceState> subscribe_voice_state() override;
  bool holds_live_room(const Uuid& network) override;
  std::map<Uuid, std::size_t> room_head_counts() override;

  boost::asio::awaitable<Result<Json>> audio_devices() override;
  boost::asio::awaitable<Result<Json>> configure_audio(std::optional<std::string> input,
                                                       std::optional<std::string> output) override;
  Result<Json> preview_dsp(const settings::Dsp& dsp) override;
  boost::asio::awaitable<Json> diagnostics(DiagnosticsContext context, bool detailed_stats) override;
  void stop() override;

 private:
  EngineParts parts_;
  const std::shared_ptr<VoiceRoomSession> voice_;
};

// The parts before their voice room session: they take the saved settings, and `finish` hands
// them to the engine.
class EngineStart final : public StartingEngine {
 public:
  explicit EngineStart(EngineParts parts);

  void set_tx_attenuation(bool enabled, float level_db) override;
  void apply_participant_volumes(std::map<std::string, float> volumes) override;
  void apply_participant_volume(const std::string& participant, float gain) override;
  void set_capture_settings(const settings::Dsp& dsp) override;
  void play_network_change_cue() override;

  std::shared_ptr<RunningEngine> finish(const VoiceRoomSessionMaker& make) override;

 private:
  // Kept past `finish`, so a late setting still lands in the engine.
  const std::shared_ptr<AudioEngine> engine_;
  EngineParts parts_;
};

}  // namespace nubrel::audio_engine
