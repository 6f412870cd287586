#include "app/audio_wiring.h"

#include <any>
#include <cstdio>
#include <string>

#include "app/telemetry_report.h"
#include "base/build_info.h"
#include "audio-engine/audio_commands.h"
#include "audio-engine/capture_queue.h"
#include "audio-engine/device_supervisor.h"
#include "audio-engine/engine_capture.h"
#include "audio-engine/rnnoise_suppressor.h"
#include "platform/sound/absent_sound_system.h"
#include "platform/sound/sdl_sound_system.h"

namespace nubrel::app {

namespace {

// Until the voice rooms are wired there are no statistics to report; the quality follows the
// sessions the engine holds.
class NoVoiceSessions final : public audio_engine::VoiceSessionStats {
 public:
  explicit NoVoiceSessions(AudioWiring& audio) : audio_(audio) {}
  boost::asio::awaitable<std::vector<Json>> collect_session_stats() override { co_return std::vector<Json>{}; }
  std::uint32_t connection_quality_level() override {
    return audio_engine::connection_quality_level(*audio_.engine, *audio_.sessions);
  }

 private:
  AudioWiring& audio_;
};

boost::asio::awaitable<CommandResult> audio_devices(boost::asio::any_io_executor blocking,
                                                    std::shared_ptr<AudioWiring> audio) {
  auto listed = co_await audio_engine::audio_devices_command(std::move(blocking), audio->sound);
  co_return listed;
}

boost::asio::awaitable<CommandResult> configure_audio(boost::asio::any_io_executor blocking,
                                                      std::shared_ptr<AudioWiring> audio, AudioDevicesArgs args) {
  auto configured = co_await audio_engine::configure_audio_command(std::move(blocking), audio->engine, audio->device_requests,
                                                            std::move(args.input), std::move(args.output));
  co_return configured;
}

boost::asio::awaitable<CommandResult> diagnostics(std::shared_ptr<AudioWiring> audio, std::shared_ptr<Native> native,
                                                  DiagnosticsArgs args) {
  NoVoiceSessions sessions(*audio);
  audio_engine::DiagnosticsSources sources{*audio->engine, native->prefs, sessions, kVersion,
                                    native->overlay_wayland_limited, native->overlay_backend};
  const bool detailed = args.detailed_stats.value_or(false);
  Json snapshot = co_await audio_engine::diagnostics_command(sources, detailed);
  co_return snapshot;
}

}  // namespace

std::shared_ptr<AudioWiring> start_audio_engine(boost::asio::any_io_executor executor) {
  auto audio = std::make_shared<AudioWiring>();
  auto opened = platform::sound::open_sdl_sound_system();
  if (opened.ok()) {
    audio->sound = std::move(*opened);
  } else {
    std::fprintf(stderr, "audio engine without sound: %s\n", opened.error().text().c_str());
    audio->sound = platform::sound::make_absent_sound_system();
  }
  auto frames = std::make_shared<audio_engine::CaptureQueue>();
  audio->engine = audio_engine::create_audio_engine();
  audio->device_requests = audio_engine::start_audio_device_thread(audio->engine, audio->sound, frames);
  audio->sessions = std::make_shared<audio_engine::GuardedSessions>();
  auto capture = audio_engine::start_engine_capture(audio->engine, audio->sessions, frames, std::move(executor),
                                             audio_engine::create_capture_denoiser);
  capture.pump.detach();
  capture.gate.detach();
  audio->adapter = std::make_shared<AudioEngineAdapter>(audio->engine, audio->device_requests, audio->sessions);
  return audio;
}

std::shared_ptr<AudioEnginePort> construct_audio_engine(boost::asio::any_io_executor executor,
                                                        std::shared_ptr<AudioWiring>& audio) {
  audio = start_audio_engine(std::move(executor));
  return audio->adapter;
}

Status register_audio_engine_commands(CommandRegistry& registry, std::shared_ptr<AudioWiring> audio,
                                      std::shared_ptr<Native> native, boost::asio::any_io_executor blocking) {
  NUBREL_TRY_STATUS(registry.add_task("audio_devices", [blocking, audio] {
    return audio_devices(blocking, audio);
  }));
  NUBREL_TRY_STATUS(registry.add_task("configure_audio", [blocking, audio](AudioDevicesArgs args) {
    return configure_audio(blocking, audio, std::move(args));
  }));
  NUBREL_TRY_STATUS(registry.add_sync("preview_dsp", [audio](const DspArgs& args) -> CommandResult {
    return audio_engine::preview_dsp_command(*audio->engine, args.value);
  }));
  NUBREL_TRY_STATUS(registry.add_task("diagnostics", [audio, native](DiagnosticsArgs args) {
    return diagnostics(audio, native, std::move(args));
  }));
  return register_audio_commands(registry, audio->adapter);
}

}  // namespace nubrel::app
