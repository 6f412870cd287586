#include "app/setup.h"

#include <algorithm>
#include <cstdio>

#include "app/background_tasks.h"
#include "app/tray.h"
#include "app/window_restore.h"
#include "platform/files/atomic_file.h"

namespace nubrel::app {

namespace {

struct Stored {
  std::optional<WindowGeometry> geometry;
  settings::LoadedPreferences preferences{settings::default_preferences(), false};
};

Stored read_stored(const SetupPorts& ports) {
  Stored stored;
  auto folder = ports.resolve_app_data_dir();
  if (!folder.ok()) return stored;
  platform::files::remove_dead_temporaries(*folder);
  stored.geometry = read_window_geometry(window_geometry_candidates(*folder));
  stored.preferences = ports.load_preferences(*folder);
  return stored;
}

void apply_preferences_to_engine(settings::EngineSettings& engine,
                                 const settings::Preferences& prefs) {
  engine.set_capture_settings(prefs.dsp);
  engine.apply_participant_volumes(prefs.participant_volumes);
  engine.set_tx_attenuation(prefs.dsp.tx_attenuation, prefs.dsp.tx_attenuation_db);
}

float broadcast_gain(const settings::Preferences& prefs) { return std::min(2.0f, std::max(0.0f, prefs.radio_broadcast_volume)); }

void start_tasks(const std::shared_ptr<Native>& native, const std::shared_ptr<const AppServices>& services) {
  services->spawn("events_socket", services->events_socket(native));
  services->spawn("radio_state_poller", radio_state_poller(native, services));
  services->spawn("update_checker", update_checker(native, services));
  services->spawn("telemetry_reporter", telemetry_reporter(native, services));
}

void start_forwarders(const std::shared_ptr<Native>& native, const std::shared_ptr<const AppServices>& services,
                      const settings::Preferences& prefs) {
  services->spawn("voice_state_forwarder", voice_state_forwarder(native));
  services->spawn("ptt_state_forwarder", ptt_state_forwarder(native));
  services->spawn("control_state_watcher", control_state_watcher(native, services, prefs.input, prefs.output));
}

// A folder that takes no file (full, read-only, a folder in the file's place) must not keep the
// client from starting: the values loaded stay in memory, and any later save writes them too.
void save_loaded_preferences(Native& native, const AppServices& services) {
  auto saved = services.write_preferences(native, {});
  if (saved.ok()) return;
  std::fprintf(stderr, "The preferences could not be saved (%s); the client runs on the values loaded and saves them with the next change.\n",
               saved.error().text().c_str());
  std::fflush(stderr);
}

}  // namespace

Result<std::shared_ptr<Native>> setup(const SetupPorts& ports, const std::shared_ptr<const AppServices>& services) {
  if (ports.deep_links != nullptr) register_deep_link_handler(*ports.deep_links, *ports.app);
  if (!ports.api_base.starts_with("https://")) return error(kApiBaseNotHttps);

  auto stored = read_stored(ports);
  settings::Preferences prefs = std::move(stored.preferences.preferences);
  bool recalibrated = ports.normalize_loaded_preferences(prefs);
  auto session = ports.read_stored_session();

  auto starting = ports.construct_engine_in_runtime();
  apply_preferences_to_engine(*starting, prefs);
  NUBREL_TRY(auto service, ports.make_service_state(ports.api_base, services->timing, std::move(session)));

  auto native = std::make_shared<Native>(NativeParts{ports.app, std::move(service),
                                                     ports.finish_engine,
                                                     ports.make_radio_runtime(broadcast_gain(prefs)),
                                                     clone_preferences(prefs), stored.geometry});
  NUBREL_TRY_STATUS(ports.register_managed_state(native));

  if (stored.preferences.changed || recalibrated) save_loaded_preferences(*native, *services);
  if (stored.geometry && ports.app->has_window(kMainWindow)) restore_main_window(*ports.app, *stored.geometry);

  start_tasks(native, services);
  ports.start_input(ports.input, native);
  start_forwarders(native, services, prefs);
  NUBREL_TRY_STATUS(ports.app->create_tray(tray_menu(prefs.language), ports.on_tray_item));
  return native;
}

}  // namespace nubrel::app
