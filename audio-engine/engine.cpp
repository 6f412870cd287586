#include "audio-engine/engine.h"

#include <cstdio>

#include "audio-engine/detail/audio_commands.h"
#include "audio-engine/detail/capture_queue.h"
#include "audio-engine/detail/rnnoise_suppressor.h"
#include "audio-engine/detail/started_engine.h"
#include "base/json_codec.h"
#include "platform/sound/absent_sound_system.h"
#include "platform/sound/sdl_sound_system.h"

namespace nubrel::audio_engine {

namespace {

std::shared_ptr<platform::sound::SoundSystem> open_sound_system() {
  auto opened = platform::sound::open_sdl_sound_system();
  if (opened.ok()) return std::move(*opened);
  std::fprintf(stderr, "audio engine without sound: %s\n", opened.error().text().c_str());
  return platform::sound::make_absent_sound_system();
}

// The diagnostics read the rooms' records as the page reads them.
class SessionStatsForDiagnostics final : public VoiceSessionStats {
 public:
  SessionStatsForDiagnostics(std::shared_ptr<VoiceRoomSession> voice, const AudioEngine& engine,
                             GuardedSessions& sessions)
      : voice_(std::move(voice)), engine_(engine), sessions_(sessions) {}

  boost::asio::awaitable<std::vector<Json>> collect_session_stats() override {
    const auto measured = co_await voice_->collect_session_stats();
    std::vector<Json> records;
    for (const auto& record : measured) records.push_back(to_json_value(record));
    co_return records;
  }
  ConnectionQuality connection_quality_level() override {
    return audio_engine::connection_quality_level(engine_, sessions_);
  }

 private:
  std::shared_ptr<VoiceRoomSession> voice_;
  const AudioEngine& engine_;
  GuardedSessions& sessions_;
};

}  // namespace

StartedEngine::StartedEngine(EngineParts parts, std::shared_ptr<VoiceRoomSession> voice)
    : parts_(std::move(parts)), voice_(std::move(voice)) {}

EngineStart::EngineStart(EngineParts parts) : engine_(parts.engine), parts_(std::move(parts)) {}

void EngineStart::set_tx_attenuation(bool enabled, float level_db) {
  engine_->set_tx_attenuation(enabled, level_db);
}

void EngineStart::apply_participant_volumes(std::map<std::string, float> volumes) {
  engine_->apply_participant_volumes(volumes);
}

void EngineStart::apply_participant_volume(const std::string& participant, float gain) {
  engine_->apply_participant_volume(participant, gain);
}

void EngineStart::set_capture_settings(const settings::Dsp& dsp) { engine_->apply_dsp(dsp); }

void EngineStart::play_network_change_cue() { engine_->play_network_change_cue(); }

std::shared_ptr<RunningEngine> EngineStart::finish(const VoiceRoomSessionMaker& make) {
  auto voice = make(parts_.engine, parts_.sessions);
  return std::make_shared<StartedEngine>(std::move(parts_), std::move(voice));
}

std::shared_ptr<StartingEngine> start_engine(boost::asio::any_io_executor executor,
                                            boost::asio::any_io_executor blocking) {
  EngineParts parts;
  parts.sound = open_sound_system();
  parts.engine = create_audio_engine();
  parts.sessions = std::make_shared<GuardedSessions>();
  parts.blocking = std::move(blocking);
  auto frames = std::make_shared<CaptureQueue>();
  parts.device = start_audio_device_thread(parts.engine, parts.sound, frames);
  parts.capture = start_engine_capture(parts.engine, parts.sessions, std::move(frames), std::move(executor),
                                       create_capture_denoiser);
  return std::make_shared<EngineStart>(std::move(parts));
}

void StartedEngine::set_voice_activation_network(std::optional<Uuid> network) {
  parts_.engine->set_voice_activation_network(TransmitTarget::of(network));
}

void StartedEngine::set_ptt_target(std::optional<Uuid> network) {
  parts_.engine->set_ptt_target(TransmitTarget::of(network));
}

Status StartedEngine::may_transmit_on(const Uuid& network) {
  return audio_engine::may_transmit_on(*parts_.engine, *parts_.sessions, network);
}

void StartedEngine::set_microphone_muted(bool muted) { parts_.engine->set_microphone_muted(muted); }

void StartedEngine::set_deafen(bool deafen) { parts_.engine->set_deafen(deafen); }

void StartedEngine::set_tx_attenuation(bool enabled, float level_db) {
  parts_.engine->set_tx_attenuation(enabled, level_db);
}

void StartedEngine::apply_participant_volumes(std::map<std::string, float> volumes) {
  parts_.engine->apply_participant_volumes(volumes);
}

void StartedEngine::apply_participant_volume(const std::string& participant, float gain) {
  parts_.engine->apply_participant_volume(participant, gain);
}

void StartedEngine::set_capture_settings(const settings::Dsp& dsp) { parts_.engine->apply_dsp(dsp); }

void StartedEngine::play_network_change_cue() { parts_.engine->play_network_change_cue(); }

// The page reads its meters only while they show: each read keeps the microphone running.
settings::LevelMeter StartedEngine::capture_level() const {
  parts_.engine->stream_demand().meter_read(std::chrono::steady_clock::now());
  const CaptureLevel level = parts_.engine->capture_level();
  return settings::LevelMeter{level.dbfs, level.active};
}

Status StartedEngine::set_microphone_monitor(bool enabled) { return parts_.engine->set_microphone_monitor(enabled); }

ConnectionQuality StartedEngine::connection_quality_level() const {
  return audio_engine::connection_quality_level(*parts_.engine, *parts_.sessions);
}

boost::asio::awaitable<ConnectionQuality> StartedEngine::measure_connection_quality() {
  (void)co_await collect_session_stats();
  co_return connection_quality_level();
}

settings::MixerDiagnostics StartedEngine::mixer_diagnostics() { return parts_.engine->collect_mixer_diagnostics(); }

std::uint64_t StartedEngine::dropped_capture_frames() const { return parts_.engine->dropped_capture_frames(); }

bool StartedEngine::input_alive() const { return parts_.engine->input_alive.load(); }

bool StartedEngine::output_alive() const { return parts_.engine->output_alive.load(); }

// Each holds the session for as long as it runs.
boost::asio::awaitable<std::vector<settings::NetworkDiagnostics>> StartedEngine::collect_session_stats() {
  auto voice = voice_;
  co_return co_await voice->collect_session_stats();
}

boost::asio::awaitable<Status> StartedEngine::connect_voice(settings::Preferences preferences,
                                                            service::NetworkList networks) {
  auto voice = voice_;
  co_return co_await voice->connect_voice(std::move(preferences), std::move(networks));
}

boost::asio::awaitable<void> StartedEngine::disconnect_voice() {
  auto voice = voice_;
  co_await voice->disconnect_voice();
}

void StartedEngine::apply_network_settings(const settings::Preferences& preferences) {
  voice_->apply_network_settings(preferences);
}

bool StartedEngine::holds_live_room(const Uuid& network) { return audio_engine::holds_live_room(*parts_.sessions, network); }
std::map<Uuid, std::size_t> StartedEngine::room_head_counts() { return audio_engine::room_head_counts(*parts_.sessions); }

Status StartedEngine::select_audio_devices(const std::optional<std::string>& input,
                                           const std::optional<std::string>& output) {
  return audio_engine::select_audio_devices(*parts_.engine, parts_.device.requests, input, output);
}

BroadcastReceiver<TransmitState> StartedEngine::subscribe_transmit_state() {
  return parts_.engine->subscribe_transmit_state();
}

TransmitState StartedEngine::current_transmit_state() {
  const TransmitTarget target = parts_.engine->current_transmit_state();
  return target.present ? TransmitState(target.network) : std::nullopt;
}

BroadcastReceiver<settings::VoiceState> StartedEngine::subscribe_voice_state() {
  return parts_.engine->subscribe_voice_state();
}

boost::asio::awaitable<Result<Json>> StartedEngine::audio_devices() {
  return audio_devices_command(parts_.blocking, parts_.sound);
}

boost::asio::awaitable<Result<Json>> StartedEngine::configure_audio(std::optional<std::string> input,
                                                                    std::optional<std::string> output) {
  return configure_audio_command(parts_.blocking, parts_.engine, parts_.device.requests, std::move(input),
                                 std::move(output));
}

Result<Json> StartedEngine::preview_dsp(const settings::Dsp& dsp) { return preview_dsp_command(*parts_.engine, dsp); }

boost::asio::awaitable<Json> StartedEngine::diagnostics(DiagnosticsContext context, bool detailed_stats) {
  SessionStatsForDiagnostics sessions(voice_, *parts_.engine, *parts_.sessions);
  DiagnosticsSources sources{*parts_.engine,  context.prefs,           sessions,
                             context.version, context.overlay_wayland_limited, context.overlay_backend};
  co_return co_await diagnostics_command(sources, detailed_stats);
}

void StartedEngine::stop() {
  parts_.capture = {};
  parts_.device.thread = {};
  voice_->stop();
}

}  // namespace nubrel::audio_engine
