#include "app/audio_wiring.h"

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
                                                      AudioDevicesArgs args) {
  auto configured = co_await engine->configure_audio(std::move(args.input), std::move(args.output));
  co_return configured;
}

boost::asio::awaitable<CommandResult> diagnostics(std::shared_ptr<audio_engine::RunningEngine> engine,
                                                  std::shared_ptr<Native> native, DiagnosticsArgs args) {
  audio_engine::DiagnosticsContext context{native->prefs, kVersion, native->overlay_wayland_limited,
                                           native->overlay_backend};
  Json snapshot = co_await engine->diagnostics(context, args.detailed_stats.value_or(false));
  co_return snapshot;
}

}  // namespace

Status register_audio_engine_commands(CommandRegistry& registry, std::shared_ptr<audio_engine::RunningEngine> engine,
                                      std::shared_ptr<Native> native) {
  NUBREL_TRY_STATUS(registry.add_task("audio_devices", [engine] { return audio_devices(engine); }));
  NUBREL_TRY_STATUS(registry.add_task("configure_audio", [engine](AudioDevicesArgs args) {
    return configure_audio(engine, std::move(args));
  }));
  NUBREL_TRY_STATUS(registry.add_sync("preview_dsp", [engine](const DspArgs& args) -> CommandResult {
    return engine->preview_dsp(args.value);
  }));
  NUBREL_TRY_STATUS(registry.add_task("diagnostics", [engine, native](DiagnosticsArgs args) {
    return diagnostics(engine, native, std::move(args));
  }));
  return register_audio_commands(registry, engine);
}

}  // namespace nubrel::app
