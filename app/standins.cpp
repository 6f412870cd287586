#include "app/standins.h"

namespace nubrel::app {

namespace {

class SilentEngine final : public AudioEnginePort {
 public:
  void set_voice_activation_network(std::optional<Uuid>) override {}
  void set_ptt_target(std::optional<Uuid>) override {}
  void set_tx_attenuation(bool, float) override {}
  void apply_participant_volumes(std::map<std::string, float>) override {}
  void apply_participant_volume(const std::string&, float) override {}
  void set_capture_settings(const settings::Dsp&) override {}
  void play_network_change_cue() override {}
  Status select_audio_devices(const std::optional<std::string>&, const std::optional<std::string>&) override {
    return error(errc::audio_device_unavailable);
  }
  BroadcastReceiver<TransmitState> subscribe_transmit_state() override { return transmit_.subscribe(); }
  TransmitState current_transmit_state() override { return std::nullopt; }
  BroadcastReceiver<settings::VoiceState> subscribe_voice_state() override { return voice_.subscribe(); }
  Task<Status> connect_voice(settings::Preferences, Json) override { co_return standin_connect_voice(); }
  Task<void> disconnect_voice() override { co_return; }
  Task<std::vector<settings::NetworkDiagnostics>> collect_session_stats() override { co_return std::vector<settings::NetworkDiagnostics>{}; }
  bool has_live_room(const Uuid&) override { return false; }
  std::uint8_t connection_quality_level() override { return 1; }
  settings::MixerDiagnostics mixer_diagnostics() override { return {}; }
  std::uint64_t dropped_capture_frames() override { return 0; }
  bool input_alive() override { return false; }
  bool output_alive() override { return false; }

 private:
  BroadcastSender<TransmitState> transmit_{64};
  BroadcastSender<settings::VoiceState> voice_{64};
};

}  // namespace

Status standin_connect_voice() { return {}; }

std::shared_ptr<AudioEnginePort> make_silent_engine() { return std::make_shared<SilentEngine>(); }


}  // namespace nubrel::app
