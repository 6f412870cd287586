// The set-up step: run once on the main thread when the event loop starts, after the configured
// windows exist and before any window event, tray event or command. It reads what was stored,
// builds the long-lived services and `Native`, then starts everything that runs beside the page.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "app/app_services.h"
#include "app/deep_links.h"
#include "app/input_threads.h"
#include "app/native.h"
#include "settings/preferences_store.h"

namespace nubrel::app {

inline constexpr char kApiBaseNotHttps[] = "NUBREL_API_URL must be HTTPS for a release build";

// What set-up takes from the subsystems around it, in the order it uses them.
struct SetupPorts {
  std::shared_ptr<AppHandle> app;
  DeepLinks* deep_links = nullptr;
  std::string api_base;
  std::function<Result<std::filesystem::path>()> resolve_app_data_dir;
  std::function<settings::LoadedPreferences(const std::filesystem::path& folder)> load_preferences;
  // True when the one-time level recalibration ran.
  std::function<bool(settings::Preferences& record)> normalize_loaded_preferences;
  // Signed out (nothing) on any failure.
  std::function<std::optional<service::Session>()> read_stored_session;
  // Starts the engine's sound and threads inside the runtime, waiting on the calling thread; set-up
  // hands the start the saved settings.
  std::function<std::shared_ptr<settings::EngineSettings>()> construct_engine_in_runtime;
  // Finishes that start with its voice room session as `Native` is built, before any command.
  EngineBuilder finish_engine;
  // The service client: its HTTP client limits each request to `timing.http_request_limit`.
  std::function<Result<std::shared_ptr<service::ServiceState>>(const std::string& api_base, const Timing& timing,
                                                       std::optional<service::Session> stored)>
      make_service_state;
  std::function<std::shared_ptr<radio::RadioRuntime>(float broadcast_gain)> make_radio_runtime;
  // Registers the command bodies: a registration the table refuses fails the set-up.
  std::function<Status(std::shared_ptr<Native>)> register_managed_state;
  InputPorts input;
  // Starts the input threads; their owner is the caller's.
  std::function<void(const InputPorts&, const std::shared_ptr<Native>&)> start_input;
  std::function<void(std::string_view item)> on_tray_item;
};

// The shared state on success; on failure the text the shell puts after "Failed to setup app: ".
Result<std::shared_ptr<Native>> setup(const SetupPorts& ports, const std::shared_ptr<const AppServices>& services);

}  // namespace nubrel::app
