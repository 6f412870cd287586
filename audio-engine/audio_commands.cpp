#include "audio-engine/detail/audio_commands.h"

#include "audio-engine/detail/audio_devices.h"
#include "audio-engine/detail/audio_engine.h"
#include "base/runtime.h"
#include "base/timeout.h"
#include "platform/libraries/private_library.h"

namespace nubrel::audio_engine {
namespace {

ErrorCode unavailable() { return error(errc::audio_device_unavailable); }

Json optional_text(const std::optional<std::string>& text) { return text ? Json(*text) : Json(nullptr); }

// Every attempt to load a shipped library, so that a missing one is named where users look.
Json library_loads() {
  Json loads = Json::array();
  for (const auto& load : platform::libraries::private_library_loads()) {
    loads.push_back({{"name", load.name}, {"path", load.path}, {"loaded", load.loaded},
                     {"error", load.loaded ? Json(nullptr) : Json(load.error)}});
  }
  return loads;
}

}  // namespace

boost::asio::awaitable<Result<Json>> audio_devices_command(boost::asio::any_io_executor blocking,
                                                           std::shared_ptr<platform::sound::SoundSystem> sound) {
  auto work = [sound] { return list_audio_devices(*sound); };
  auto devices = co_await run_blocking(std::move(blocking), std::move(work));
  if (!devices.ok()) co_return unavailable();
  co_return to_json_value(*devices);
}

boost::asio::awaitable<Result<Json>> configure_audio_command(boost::asio::any_io_executor blocking,
                                                             std::shared_ptr<AudioEngine> engine,
                                                             DeviceRequestSender requests,
                                                             std::optional<std::string> input,
                                                             std::optional<std::string> output) {
  auto work = [engine, requests, input, output] {
    return select_audio_devices(*engine, requests, input, output);
  };
  auto selected = co_await run_blocking(std::move(blocking), std::move(work));
  if (!selected.ok()) co_return unavailable();
  co_return Json(nullptr);
}

Result<Json> preview_dsp_command(AudioEngine& engine, const settings::Dsp& value) {
  if (!dsp_within_limits(value)) return error(errc::invalid_preferences);
  engine.apply_dsp(value);
  return Json(nullptr);
}

boost::asio::awaitable<Json> diagnostics_command(DiagnosticsSources sources, bool /*detailed_stats*/,
                                                 std::chrono::milliseconds stats_limit) {
  auto network = co_await with_timeout(stats_limit, sources.sessions.collect_session_stats());
  const bool timed_out = !network;
  if (timed_out) network.emplace();
  auto& engine = sources.engine;
  const settings::MixerDiagnostics audio = engine.collect_mixer_diagnostics();
  const settings::Preferences prefs = sources.prefs.copy();
  const settings::Dsp dsp = engine.capture_settings();

  Json snapshot = Json::object();
  snapshot["version"] = sources.version;
  snapshot["platform"] = "linux";
  snapshot["microphone"] = engine.input_alive.load();
  snapshot["output"] = engine.output_alive.load();
  snapshot["input_device"] = optional_text(prefs.input);
  snapshot["output_device"] = optional_text(prefs.output);
  snapshot["level"] = engine.input_peak.load();
  snapshot["rooms"] = network->size();
  snapshot["ptt"] = !prefs.bindings.empty();
  snapshot["quality"] = sources.sessions.connection_quality_level();
  snapshot["network"] = std::move(*network);
  snapshot["network_stats_timed_out"] = timed_out;
  snapshot["network_stats_limited"] = false;
  snapshot["audio"] = to_json_value(audio);
  snapshot["capture_dropped_frames"] = engine.dropped_capture_frames();
  snapshot["dsp"] = to_json_value(dsp);
  snapshot["overlay_wayland_limited"] = sources.overlay_wayland_limited;
  snapshot["overlay_backend"] = sources.overlay_backend;
  snapshot["libraries"] = library_loads();
  co_return snapshot;
}

}  // namespace nubrel::audio_engine
