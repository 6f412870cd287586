// An audio engine that broadcasts what a test sends and counts what the core asks of it.
#pragma once

#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <atomic>
#include <chrono>
#include <mutex>
#include <map>
#include <set>

#include "app/native.h"
#include "audio-engine/engine.h"

namespace nubrel::app::testing {

class FakeEngine final : public audio_engine::Engine {
 public:
  std::optional<BroadcastSender<audio_engine::TransmitState>> transmit{std::in_place, 64};
  std::optional<BroadcastSender<settings::VoiceState>> voice{std::in_place, 64};
  audio_engine::TransmitState current;
  std::set<Uuid> live_rooms;  // set before the tasks run
  std::map<Uuid, std::size_t> head_counts;
  std::vector<settings::NetworkDiagnostics> stats;
  bool stats_hang = false;
  settings::MixerDiagnostics mixer;
  std::uint64_t dropped = 0;
  bool input = false;
  bool output = false;
  std::atomic<int> disconnects{0};
  std::atomic<int> stats_calls{0};
  std::atomic<int> device_selections{0};
  std::optional<std::string> selected_input, selected_output;
  settings::Dsp dsp;
  std::map<std::string, float> volumes;
  std::optional<std::pair<bool, float>> attenuation;
  std::vector<std::string>* calls = nullptr;  // set-up order, when a test wants it
  std::mutex network_settings_lock;
  std::vector<std::map<std::string, settings::BusSettings>> network_settings;  // each application

  void set_capture_settings(const settings::Dsp& value) override {
    note("set_capture_settings");
    dsp = value;
  }
  void apply_participant_volumes(std::map<std::string, float> value) override {
    note("apply_participant_volumes");
    volumes = std::move(value);
  }
  void apply_participant_volume(const std::string&, float) override {}
  void set_voice_activation_network(std::optional<Uuid>) override {}
  void set_ptt_target(std::optional<Uuid>) override {}
  void play_network_change_cue() override {}
  Status may_transmit_on(const Uuid&) override { return error(errc::tx_denied); }
  void set_microphone_muted(bool) override {}
  void set_deafen(bool) override {}
  boost::asio::awaitable<Status> connect_voice(settings::Preferences, service::NetworkList) override {
    co_return Status{};
  }
  void apply_network_settings(const settings::Preferences& preferences) override {
    note("apply_network_settings");
    std::lock_guard lock(network_settings_lock);
    network_settings.push_back(preferences.network_settings);
  }
  void set_tx_attenuation(bool enabled, float db) override {
    note("set_tx_attenuation");
    attenuation = {enabled, db};
  }
  Status select_audio_devices(const std::optional<std::string>& in, const std::optional<std::string>& out) override {
    selected_input = in;
    selected_output = out;
    ++device_selections;
    return error(errc::audio_device_unavailable);
  }
  BroadcastReceiver<audio_engine::TransmitState> subscribe_transmit_state() override { return transmit->subscribe(); }
  audio_engine::TransmitState current_transmit_state() override { return current; }
  BroadcastReceiver<settings::VoiceState> subscribe_voice_state() override { return voice->subscribe(); }
  bool holds_live_room(const Uuid& network) override { return live_rooms.contains(network); }
  std::map<Uuid, std::size_t> room_head_counts() override { return head_counts; }
  boost::asio::awaitable<void> disconnect_voice() override {
    ++disconnects;
    co_return;
  }
  boost::asio::awaitable<std::vector<settings::NetworkDiagnostics>> collect_session_stats() override {
    ++stats_calls;
    if (stats_hang) {
      boost::asio::steady_timer never(co_await boost::asio::this_coro::executor, std::chrono::hours(1));
      co_await never.async_wait(boost::asio::use_awaitable);
    }
    co_return stats;
  }
  settings::LevelMeter capture_level() const override { return {}; }
  Status set_microphone_monitor(bool) override { return {}; }
  audio_engine::ConnectionQuality connection_quality_level() const override { return 1; }
  boost::asio::awaitable<audio_engine::ConnectionQuality> measure_connection_quality() override { co_return 1; }
  settings::MixerDiagnostics mixer_diagnostics() override { return mixer; }
  std::uint64_t dropped_capture_frames() const override { return dropped; }
  bool input_alive() const override { return input; }
  bool output_alive() const override { return output; }

 private:
  void note(const char* call) {
    if (calls != nullptr) calls->push_back(call);
  }
};

// `Native`'s engine, with the voice room session's state left unused.
inline EngineBuilder building(std::shared_ptr<FakeEngine> engine) {
  return [engine = std::move(engine)](audio_engine::session::ReconcileState) { return engine; };
}

}  // namespace nubrel::app::testing
