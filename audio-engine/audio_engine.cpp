#include "audio-engine/detail/audio_engine.h"

#include <algorithm>

#include "audio-engine/detail/network_change_cue.h"

namespace nubrel::audio_engine {

std::shared_ptr<AudioEngine> create_audio_engine() {
  std::shared_ptr<AudioEngine> engine(new AudioEngine());
  engine->mixer_->mixer.on_push([demand = engine->stream_demand_](std::span<const std::int16_t>) {
    demand->sound_arrived();
  });
  return engine;
}

void AudioEngine::publish_transmit_state(TransmitTarget requested) {
  TransmitTarget effective = microphone_muted_ ? TransmitTarget::none() : requested;
  {
    std::lock_guard lock(mixer_->lock);
    mixer_->mixer.set_transmitting(effective.present);
  }
  {
    std::lock_guard lock(current_transmit_lock_);
    if (effective == current_transmit_) return;
    current_transmit_ = effective;
  }
  transmit_state_.send(effective.present ? TransmitState(effective.network) : std::nullopt);
}

void AudioEngine::set_ptt_target(TransmitTarget target) {
  {
    std::lock_guard lock(ptt_target_lock_);
    ptt_target_ = target;
  }
  publish_transmit_state(target);
}

void AudioEngine::set_voice_activation_network(TransmitTarget network) {
  std::lock_guard lock(voice_activation_lock_);
  if (network == voice_activation_network_) return;
  voice_activation_network_ = network;
  stream_demand_->set_voice_activation(network.present);
  std::lock_guard ptt(ptt_target_lock_);
  publish_transmit_state(ptt_target_);
}

TransmitTarget AudioEngine::current_transmit_state() const {
  std::lock_guard lock(current_transmit_lock_);
  return current_transmit_;
}

TransmitTarget AudioEngine::ptt_target() const {
  std::lock_guard lock(ptt_target_lock_);
  return ptt_target_;
}

TransmitTarget AudioEngine::voice_activation_network() const {
  std::lock_guard lock(voice_activation_lock_);
  return voice_activation_network_;
}

void AudioEngine::set_microphone_muted(bool muted) {
  microphone_muted_ = muted;
  // Unmuting publishes nothing: the capture task's next decision does.
  if (muted) set_ptt_target(TransmitTarget::none());
}

void AudioEngine::apply_bus_settings(const Uuid& bus, const settings::BusSettings& settings) {
  std::lock_guard lock(mixer_->lock);
  mixer_->mixer.set_bus_settings(bus, settings);
}

void AudioEngine::apply_participant_volume(const std::string& identity, float gain) {
  std::lock_guard lock(mixer_->lock);
  mixer_->mixer.store_participant_volume(identity, gain);
}

void AudioEngine::apply_participant_volumes(const std::map<std::string, float>& volumes) {
  std::lock_guard lock(mixer_->lock);
  mixer_->mixer.replace_participant_volumes(volumes);
}

void AudioEngine::set_tx_attenuation(bool enabled, float db) {
  std::lock_guard lock(mixer_->lock);
  mixer_->mixer.set_tx_attenuation(enabled ? std::optional<float>(db) : std::nullopt);
}

void AudioEngine::set_deafen(bool deafen) {
  std::lock_guard lock(mixer_->lock);
  mixer_->mixer.set_deafen(deafen);
}

void AudioEngine::play_network_change_cue() {
  std::lock_guard lock(mixer_->lock);
  audio_engine::play_network_change_cue(mixer_->mixer);
}

settings::MixerDiagnostics AudioEngine::collect_mixer_diagnostics() {
  std::lock_guard lock(mixer_->lock);
  return mixer_->mixer.collect_mixer_diagnostics();
}

void AudioEngine::apply_dsp(const settings::Dsp& dsp) {
  set_tx_attenuation(dsp.tx_attenuation, dsp.tx_attenuation_db);
  std::lock_guard lock(capture_settings_lock_);
  capture_settings_ = dsp;
}

settings::Dsp AudioEngine::capture_settings() const {
  std::lock_guard lock(capture_settings_lock_);
  return capture_settings_;
}

Status AudioEngine::set_microphone_monitor(bool enabled) {
  if (enabled && (!input_alive || !output_alive)) return error(errc::audio_device_unavailable);
  microphone_monitor_ = enabled;
  stream_demand_->set_microphone_test(enabled);
  std::lock_guard lock(mixer_->lock);
  if (enabled) {
    mixer_->mixer.set_bus_settings(MICROPHONE_MONITOR_BUS, settings::BusSettings{.gain = 1.0f,
                                                                  .pan = 0.0f,
                                                                  .muted = false,
                                                                  .priority = 0,
                                                                  .policy = settings::MixPolicy::mix,
                                                                  .duck_db = -12.0f});
  } else {
    mixer_->mixer.remove_bus(MICROPHONE_MONITOR_BUS);
  }
  return {};
}

CaptureLevel AudioEngine::capture_level() const {
  if (input_alive.load(std::memory_order_relaxed) && capture_level_valid.load(std::memory_order_relaxed)) {
    return {true, capture_level_db.load(std::memory_order_relaxed)};
  }
  return {false, -100.0f};
}

}  // namespace nubrel::audio_engine
