#include "audio-engine/detail/standins.h"

#include "audio-engine/engine.h"

namespace nubrel::audio_engine {

namespace {

// Replaced by the engine itself once it runs without a sound server: an engine without devices.
class SilentEngine final : public Engine {
 public:
  void set_voice_activation_network(std::optional<Uuid>) override {}
  void set_ptt_target(std::optional<Uuid>) override {}
  void set_tx_attenuation(bool, float) override {}
  void apply_participant_volumes(std::map<std::string, float>) override {}
  void apply_participant_volume(const std::string&, float) override {}
  void set_capture_settings(const settings::Dsp&) override {}
  void play_network_change_cue() override {}
  settings::LevelMeter capture_level() const override { return {}; }
  Status set_microphone_monitor(bool) override { return error(errc::audio_device_unavailable); }
  ConnectionQuality connection_quality_level() const override { return 1; }
  settings::MixerDiagnostics mixer_diagnostics() override { return {}; }
  std::uint64_t dropped_capture_frames() const override { return 0; }
  bool input_alive() const override { return false; }
  bool output_alive() const override { return false; }
  boost::asio::awaitable<std::vector<settings::NetworkDiagnostics>> collect_session_stats() override {
    return standin_session_stats();
  }
  boost::asio::awaitable<Status> connect_voice(settings::Preferences, Json) override {
    co_return standin_connect_voice();
  }
  boost::asio::awaitable<void> disconnect_voice() override { return standin_disconnect_voice(); }
  Status select_audio_devices(const std::optional<std::string>&, const std::optional<std::string>&) override {
    return error(errc::audio_device_unavailable);
  }
  BroadcastReceiver<TransmitState> subscribe_transmit_state() override { return transmit_.subscribe(); }
  TransmitState current_transmit_state() override { return std::nullopt; }
  BroadcastReceiver<settings::VoiceState> subscribe_voice_state() override { return voice_.subscribe(); }

 private:
  BroadcastSender<TransmitState> transmit_{kBroadcastCapacity};
  BroadcastSender<settings::VoiceState> voice_{kBroadcastCapacity};
};

}  // namespace

Status standin_connect_voice() { return {}; }

boost::asio::awaitable<void> standin_disconnect_voice() { co_return; }

boost::asio::awaitable<std::vector<settings::NetworkDiagnostics>> standin_session_stats() {
  co_return std::vector<settings::NetworkDiagnostics>{};
}

std::shared_ptr<Engine> make_silent_engine() { return std::make_shared<SilentEngine>(); }

}  // namespace nubrel::audio_engine
