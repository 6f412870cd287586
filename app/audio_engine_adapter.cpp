#include "app/audio_engine_adapter.h"

#include <chrono>
#include <thread>

#include "app/standins.h"

namespace nubrel::app {

namespace {

constexpr std::chrono::seconds kForwardWait{1};

TransmitState transmit_state(const audio_engine::TransmitTarget& target) {
  if (!target.present) return std::nullopt;
  return target.network;
}

audio_engine::TransmitTarget transmit_target(const std::optional<Uuid>& network) {
  return network ? audio_engine::TransmitTarget::to(*network) : audio_engine::TransmitTarget::none();
}

settings::VoiceState voice_state(audio_engine::VoiceStateUpdate update) {
  return settings::VoiceState{update.network_id, std::move(update.state), std::move(update.speakers)};
}

// Ends with the engine's broadcast; a lag there is already lost and is not passed on.
template <class From, class To, class Convert>
void forward(typename audio_engine::Broadcast<From>::Receiver from, BroadcastSender<To> to, Convert convert) {
  while (!from.closed()) {
    auto received = from.receive_for(kForwardWait);
    if (received.item) to.send(convert(std::move(*received.item)));
  }
}

}  // namespace

AudioEngineAdapter::AudioEngineAdapter(std::shared_ptr<audio_engine::AudioEngine> engine,
                                       audio_engine::DeviceRequestSender requests,
                                       std::shared_ptr<audio_engine::GuardedSessions> sessions)
    : engine_(std::move(engine)), requests_(std::move(requests)), sessions_(std::move(sessions)) {
  std::thread(forward<audio_engine::TransmitTarget, TransmitState, decltype(&transmit_state)>,
              engine_->subscribe_transmit_state(), transmit_, &transmit_state)
      .detach();
  std::thread(forward<audio_engine::VoiceStateUpdate, settings::VoiceState, decltype(&voice_state)>,
              engine_->subscribe_voice_state(), voice_, &voice_state)
      .detach();
}

void AudioEngineAdapter::apply_participant_volumes(std::map<std::string, float> volumes) {
  engine_->apply_participant_volumes(volumes);
}

void AudioEngineAdapter::apply_participant_volume(const std::string& participant, float gain) {
  engine_->apply_participant_volume(participant, gain);
}

void AudioEngineAdapter::set_tx_attenuation(bool enabled, float db) { engine_->set_tx_attenuation(enabled, db); }

Status AudioEngineAdapter::select_audio_devices(const std::optional<std::string>& input,
                                                const std::optional<std::string>& output) {
  return audio_engine::select_audio_devices(*engine_, requests_, input, output);
}

TransmitState AudioEngineAdapter::current_transmit_state() { return transmit_state(engine_->current_transmit_state()); }

boost::asio::awaitable<Status> AudioEngineAdapter::connect_voice(settings::Preferences, Json) {
  co_return standin_connect_voice();
}

// No voice rooms are joined yet: nothing to leave and no statistics.
boost::asio::awaitable<void> AudioEngineAdapter::disconnect_voice() { co_return; }

boost::asio::awaitable<std::vector<settings::NetworkDiagnostics>> AudioEngineAdapter::collect_session_stats() {
  co_return std::vector<settings::NetworkDiagnostics>{};
}

std::uint8_t AudioEngineAdapter::connection_quality_level() {
  return audio_engine::connection_quality_level(*engine_, *sessions_);
}

int AudioEngineAdapter::connection_quality_level() const {
  return audio_engine::connection_quality_level(*engine_, *sessions_);
}

void AudioEngineAdapter::set_voice_activation_network(std::optional<Uuid> network) {
  engine_->set_voice_activation_network(transmit_target(network));
}

void AudioEngineAdapter::set_ptt_target(std::optional<Uuid> network) { engine_->set_ptt_target(transmit_target(network)); }

settings::LevelMeter AudioEngineAdapter::capture_level() const {
  const audio_engine::CaptureLevel level = engine_->capture_level();
  return settings::LevelMeter{level.dbfs, level.active};
}

}  // namespace nubrel::app
