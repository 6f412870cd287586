#include "app/audio_wiring.h"

#include <any>
#include <cstdio>
#include <string>

#include "app/level_commands.h"
#include "base/build_info.h"

namespace nubrel::app {

namespace {

boost::asio::awaitable<CommandResult> audio_devices(std::shared_ptr<audio_engine::RunningEngine> engine) {
  auto listed = co_await engine->audio_devices();
  co_return listed;
}

boost::asio::awaitable<CommandResult> configure_audio(std::shared_ptr<audio_engine::RunningEngine> engine,
                                                      CommandArgs args) {
  auto configured = co_await engine->configure_audio(args.optional<std::string>(0), args.optional<std::string>(1));
  co_return configured;
}

boost::asio::awaitable<CommandResult> diagnostics(std::shared_ptr<audio_engine::RunningEngine> engine,
                                                  std::shared_ptr<Native> native, CommandArgs args) {
  audio_engine::DiagnosticsContext context{native->prefs, kVersion, native->overlay_wayland_limited,
                                           native->overlay_backend};
  const bool detailed = args.optional<bool>(0).value_or(false);
  Json snapshot = co_await engine->diagnostics(context, detailed);
  co_return snapshot;
}

}  // namespace

std::shared_ptr<audio_engine::Engine> construct_audio_engine(boost::asio::any_io_executor executor,
                                                             boost::asio::any_io_executor blocking,
                                                             std::shared_ptr<audio_engine::RunningEngine>& running) {
  auto started = audio_engine::start_engine(std::move(executor), std::move(blocking));
  if (!started.ok()) {
    std::fprintf(stderr, "audio engine without sound: %s\n", started.error().text().c_str());
    return audio_engine::make_silent_engine();
  }
  running = *started;
  return running;
}

Status register_audio_engine_commands(CommandRegistry& registry, std::shared_ptr<audio_engine::RunningEngine> engine,
                                      std::shared_ptr<Native> native) {
  registry.add_record_reader("Dsp", [](const Json& value) -> Result<std::any> {
    NUBREL_TRY(auto dsp, from_json_value<settings::Dsp>(value));
    return std::any(std::move(dsp));
  });
  NUBREL_TRY_STATUS(registry.add_task("audio_devices", [engine](CommandArgs) { return audio_devices(engine); }));
  NUBREL_TRY_STATUS(registry.add_task("configure_audio", [engine](CommandArgs args) {
    return configure_audio(engine, std::move(args));
  }));
  NUBREL_TRY_STATUS(registry.add_sync("preview_dsp", [engine](const CommandArgs& args) -> CommandResult {
    return engine->preview_dsp(args.record<settings::Dsp>(0));
  }));
  NUBREL_TRY_STATUS(registry.add_task("diagnostics", [engine, native](CommandArgs args) {
    return diagnostics(engine, native, std::move(args));
  }));
  return register_audio_commands(registry, engine);
}

}  // namespace nubrel::app
