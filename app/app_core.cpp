#include "app/app_core.h"

#include <cstdlib>

#include "app/audio_wiring.h"
#include "app/input_wiring.h"
#include "app/overlay.h"
#include "app/preference_wiring.h"
#include "app/radio_wiring.h"
#include "app/shell_app.h"
#include "app/transfer_wiring.h"
#include "app/youtube_wiring.h"
#include "app/tray.h"
#include "app/voice_wiring.h"
#include "app/window_state.h"
#include "platform/files/app_folder.h"
#include "settings/preferences_store.h"

#ifndef NUBREL_API_URL
#error "NUBREL_API_URL names the service's base URL at build time"
#endif

namespace nubrel::app {

namespace {

MainWindowEvent main_window_event(platform::shell::WindowEvent event) {
  switch (event) {
    case platform::shell::WindowEvent::moved: return MainWindowEvent::moved;
    case platform::shell::WindowEvent::resized: return MainWindowEvent::resized;
    case platform::shell::WindowEvent::close_requested: return MainWindowEvent::close_requested;
  }
  return MainWindowEvent::other;
}

// Test builds follow the local service wherever its hook started it.
std::string api_base_url(std::string compiled) {
#ifdef NUBREL_TEST_HOOKS
  if (const char* chosen = std::getenv("NUBREL_API_URL"); chosen != nullptr && *chosen != '\0') return chosen;
#endif
  return compiled;
}

}  // namespace

AppCore::AppCore(std::shared_ptr<CommandRegistry> registry, Runtime& runtime, const ui::AppConfig& config,
                 std::vector<std::string> args)
    : registry_(std::move(registry)), runtime_(runtime), config_(config), deep_links_(std::move(args)) {}

std::optional<std::filesystem::path> AppCore::program_to_restart() const {
  return service_ ? service_->program_to_restart() : std::nullopt;
}

void AppCore::stop() {
  input_.reset();
  starting_.reset();
  if (audio_) audio_->stop();
}

Status AppCore::setup(platform::shell::Shell& shell) {
  app_ = std::make_shared<ShellApp>(shell, config_.identifier);
  const std::string api_base = api_base_url(NUBREL_API_URL);
  // A test build that follows the local service elsewhere follows its update endpoint too.
  auto updater = api_base == NUBREL_API_URL ? config_.updater : ui::built_in_updater_settings(api_base);
  service_ = std::make_shared<ServiceWiring>(
      config_, std::move(updater), runtime_.blocking_executor(),
      [&shell](std::function<void()> work) { shell.post(std::move(work)); },
      [&shell](const std::string& url) { return shell.open_url(url); });
  services_ = std::make_shared<AppServices>();
  services_->blocking = runtime_.blocking_executor();
  services_->spawn = [this](std::string name, Task<void> task) { runtime_.spawn(std::move(name), std::move(task)); };
  services_->write_preferences = [](Native& native, const settings::PreferencesEdit& edit) {
    return write_preferences(native.prefs, edit);
  };
  service_->fill_services(*services_);
  radio_ = std::make_shared<RadioWiring>(runtime_, [&shell](std::function<void()> task) { shell.post(std::move(task)); });
  radio_->fill_services(*services_);
  auto input_engine = std::make_shared<input_engine::InputEngine>();
  services_->list_input_devices = [input_engine] { return input_engine->list_input_devices(); };
  auto ptt_ports = make_ptt_ports(input_engine);

  SetupPorts ports;
  ports.app = app_;
  ports.deep_links = &deep_links_;
  ports.api_base = api_base;
  ports.resolve_app_data_dir = platform::files::resolve_app_data_dir;
  ports.load_preferences = settings::load_preferences;
  ports.normalize_loaded_preferences = settings::normalize_loaded_preferences;
  ports.read_stored_session = [service = service_] { return service->read_stored_session(); };
  ports.construct_engine_in_runtime = [this] {
    starting_ = audio_engine::start_engine(runtime_.task_executor(), services_->blocking);
    return starting_;
  };
  ports.finish_engine = [this](audio_engine::session::ReconcileState state) {
    audio_ = finish_with_voice_session(*starting_, std::move(state), runtime_.task_executor());
    starting_.reset();
    return audio_;
  };
  ports.make_service_state = [service = service_](const std::string& base, const Timing& timing,
                                                  std::optional<service::Session> stored) {
    return service->make_service_state(base, timing, std::move(stored));
  };
  ports.make_radio_runtime = [](float volume) { return std::make_shared<radio::RadioRuntime>(volume); };
  ports.register_managed_state = [this, input_engine, ptt_ports](std::shared_ptr<Native> native) -> Status {
    native_ = native;
    ptt_ports->engine = native->audio_engine;
    ptt_ports->write_preferences = [services = services_, shared = std::weak_ptr<Native>(native)] {
      if (auto alive = shared.lock()) (void)services->write_preferences(*alive, {});
    };
    // Told on the engine's own threads, so the engine is there.
    input_engine->on_global_shortcuts_changed(
        [engine = input_engine.get(), shared = std::weak_ptr<Native>(native)] {
          if (auto alive = shared.lock()) announce_global_shortcuts(*engine, *alive);
        });
    services_->preferences_saved = [input_engine](Native& shared) {
      follow_bindings(*input_engine, shared);
    };
    follow_bindings(*input_engine, *native);
    service_->attach(native, services_);
    NUBREL_TRY_STATUS(service_->register_commands(*registry_));
    NUBREL_TRY_STATUS(register_preference_commands(*registry_, native, services_));
    NUBREL_TRY_STATUS(register_overlay_commands(*registry_, native, services_));
    radio_->attach(native, services_);
    NUBREL_TRY_STATUS(radio_->register_commands(*registry_));
    NUBREL_TRY_STATUS(register_transfer_commands(*registry_, native, services_, radio::RadioApp::of_this_process()));
    NUBREL_TRY_STATUS(register_youtube_commands(*registry_, native, services_, radio::RadioApp::of_this_process()));
    NUBREL_TRY_STATUS(register_audio_engine_commands(*registry_, audio_, native));
    return register_input_commands(*registry_, input_engine, ptt_ports, native);
  };
  ports.input.input_loop = engine_input_loop(input_engine);
  fill_input_ports(ports.input, ptt_ports);
  ports.start_input = [this](const InputPorts& input, const std::shared_ptr<Native>& native) {
    input_ = std::make_unique<InputThreads>(input, native);
  };
  ports.on_tray_item = [app = app_](std::string_view item) { on_tray_menu_event(*app, item); };
  NUBREL_TRY(native_, app::setup(ports, services_));
  return {};
}

void AppCore::second_instance(const std::vector<std::string>& args) {
  if (app_) on_second_instance(&deep_links_, *app_, args);
}

void AppCore::window_event(std::string_view label, platform::shell::WindowEvent event) {
  if (native_) {
    on_main_window_event(native_, services_, label, main_window_event(event));
  } else if (label == kMainWindow && event == platform::shell::WindowEvent::close_requested) {
    app_->exit_app(0);
  }
}

}  // namespace nubrel::app
