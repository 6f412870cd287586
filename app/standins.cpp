#include "app/standins.h"

#include <fstream>
#include <iterator>

#include "base/app_folder.h"
#include "base/atomic_file.h"

namespace nubrel::app {

namespace {

class SilentEngine final : public AudioEnginePort {
 public:
  void replace_capture_settings(const Dsp&) override {}
  void apply_participant_volumes(const std::map<std::string, float>&) override {}
  void set_tx_attenuation(bool, float) override {}
  Status select_audio_devices(const std::optional<std::string>&, const std::optional<std::string>&) override {
    return error("audio_device_unavailable");
  }
  BroadcastReceiver<TransmitState> subscribe_transmit_state() override { return transmit_.subscribe(); }
  TransmitState current_transmit_state() override { return std::nullopt; }
  BroadcastReceiver<VoiceState> subscribe_voice_state() override { return voice_.subscribe(); }
  Task<void> disconnect_voice() override { co_return; }
  Task<std::vector<NetworkDiagnostics>> collect_session_stats() override { co_return std::vector<NetworkDiagnostics>{}; }
  std::uint8_t connection_quality_level() override { return 1; }
  MixerDiagnostics mixer_diagnostics() override { return {}; }
  std::uint64_t dropped_capture_frames() override { return 0; }
  bool input_alive() override { return false; }
  bool output_alive() override { return false; }

 private:
  BroadcastSender<TransmitState> transmit_{64};
  BroadcastSender<VoiceState> voice_{64};
};

class IdleRadio final : public RadioRuntime {
 public:
  bool active() const override { return false; }
  Task<bool> is_transport_running() override { co_return false; }
};

}  // namespace

std::shared_ptr<AudioEnginePort> make_silent_engine() { return std::make_shared<SilentEngine>(); }

std::shared_ptr<RadioRuntime> make_idle_radio(float) { return std::make_shared<IdleRadio>(); }

LoadedPreferences read_preferences_file(const std::filesystem::path& folder) {
  std::ifstream in(folder / "preferences.json", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto record = in ? parse_preferences_text(bytes) : std::nullopt;
  return {record.value_or(default_preferences()), false};
}

Status write_preferences_file(Native& native) {
  NUBREL_TRY(auto folder, resolve_app_data_dir());
  std::string text;
  preferences_to_json_text(native.prefs.copy(), Layout::indented, text);
  std::error_code failed;
  std::filesystem::create_directories(folder, failed);
  if (failed) return error("config_unavailable");
  return write_file_atomically(folder / "preferences.json", folder / "preferences.tmp", text);
}

void fill_missing_services(AppServices& services) {
  if (!services.refresh_organizations) {
    services.refresh_organizations = [](std::shared_ptr<Native>) -> Task<Status> { co_return error("api_unavailable"); };
  }
  if (!services.api_request) {
    services.api_request = [](std::shared_ptr<Native>, std::string, std::string,
                              std::optional<Json>) -> Task<Result<Json>> { co_return error("session_required"); };
  }
  if (!services.events_socket) {
    services.events_socket = [](std::shared_ptr<Native>) -> Task<void> { co_return; };
  }
  if (!services.check_for_update) {
    services.check_for_update = []() -> Task<Result<std::optional<std::string>>> {
      co_return error("updater_not_configured");
    };
  }
  if (!services.refresh_radio_state) {
    services.refresh_radio_state = [](std::shared_ptr<Native>) -> Task<void> { co_return; };
  }
  if (!services.write_preferences) services.write_preferences = write_preferences_file;
}

}  // namespace nubrel::app
