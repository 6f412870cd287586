#include "app/service_wiring.h"

#include "app/overlay.h"
#include "base/page_names.h"
#include "platform/files/app_folder.h"
#include "service/api_request.h"
#include "service/events_stream.h"
#include "service/login.h"
#include "service/organizations.h"
#include "service/service_commands.h"
#include "service/session_store.h"
#include "service/updater.h"
#include "settings/preference_services.h"

namespace nubrel::app {

namespace {

class NativeRadio final : public service::RadioTransport {
 public:
  NativeRadio(std::shared_ptr<Native> native, std::shared_ptr<const AppServices> services)
      : native_(std::move(native)), services_(std::move(services)) {}
  Task<void> reset_radio_transport() override { co_await native_->radio_runtime->reset_radio_transport(); }
  bool is_radio_transport_running() override { return native_->radio_runtime->is_radio_transport_running(); }
  std::optional<std::string> current_broadcast_media() override {
    auto media = native_->radio_runtime->current_broadcast_media();
    if (!media) return std::nullopt;
    return uuid_text(*media);
  }
  Task<void> refresh_radio_state() override { co_await services_->refresh_radio_state(native_); }

 private:
  std::shared_ptr<Native> native_;
  std::shared_ptr<const AppServices> services_;
};

Task<Result<Json>> api_request_for(std::shared_ptr<Native> native, std::string method, std::string path,
                                   std::optional<Json> body) {
  auto answer = co_await api_request(*native->service, std::move(method), std::move(path), std::move(body));
  co_return answer;
}

Task<CommandResult> login_body(std::shared_ptr<Native> native) {
  auto signed_in = co_await login(*native->service);
  co_return signed_in;
}

Task<CommandResult> logout_body(std::shared_ptr<Native> native) {
  auto signed_out = co_await logout(*native->service);
  co_return signed_out;
}

}  // namespace

struct ServiceWiring::Adapters {
  Adapters(const std::shared_ptr<Native>& native, std::shared_ptr<const AppServices> services)
      : engine(native->audio_engine), radio(native, std::move(services)) {}
  std::shared_ptr<audio_engine::Engine> engine;
  NativeRadio radio;
};

ServiceWiring::ServiceWiring(const ui::AppConfig& config, ui::UpdaterSettings updater,
                             boost::asio::any_io_executor blocking, PostToOwner to_main,
                             std::function<Status(const std::string& url)> open_url)
    : updater_settings_(std::move(updater)),
      version_(config.version),
      install_(platform::install::running_install()),
      blocking_(std::move(blocking)),
      to_main_(std::move(to_main)),
      open_url_(std::move(open_url)) {}

ServiceWiring::~ServiceWiring() = default;

std::optional<service::Session> ServiceWiring::read_stored_session() {
  store_ = platform::keychain::make_system_credential_store();
  return service::read_stored_session(*store_);
}

Result<std::shared_ptr<service::ServiceState>> ServiceWiring::make_service_state(const std::string& api_base,
                                                                        const Timing& timing,
                                                                        std::optional<service::Session> stored) {
  // The hooks fire only from commands and tasks, which start after `attach`.
  service::AccountHooks hooks;
  hooks.clear_ptt_target = [this] { adapters_->engine->set_ptt_target(std::nullopt); };
  hooks.disconnect_voice = [this]() -> Task<void> { return native_->audio_engine->disconnect_voice(); };
  // The event loop ends before the tasks do: a hide it drops finds no overlay to hide.
  hooks.hide_overlay = [this] {
    auto hide = [native = native_] { return ensure_overlay_window(*native, "HIDDEN", false); };
    return call_posted(to_main_, std::move(hide), Status());
  };
  hooks.clear_voice_permissions = [this] {
    native_->account.voice_permissions.with([](auto& permissions) { permissions.clear(); });
  };
  hooks.open_url = [this](std::string url) {
    return call_posted(to_main_, [open = open_url_, url = std::move(url)] { return open(url); },
                       Status(error(errc::browser_unavailable)));
  };
  hooks.show_sign_in_address = [this](const std::string& url) {
    native_->app->emit(page_event::sign_in_address, Json{{"url", url}}.dump());
  };
  hooks.session_not_kept = [this] { native_->app->emit(page_event::session_not_kept, "null"); };
  return std::make_shared<service::ServiceState>(api_base, timing, *store_, blocking_, std::move(stored), std::move(hooks));
}

void ServiceWiring::attach(std::shared_ptr<Native> native, std::shared_ptr<const AppServices> services) {
  native_ = std::move(native);
  adapters_ = std::make_unique<Adapters>(native_, std::move(services));
  account_.reset(new service::AccountState{*native_->service, native_->prefs, native_->account,
                                  native_->ptt.latch, *adapters_->engine, *adapters_->engine, adapters_->radio,
                                  *native_->app});
}

service::UpdaterConfig ServiceWiring::updater_config() const {
  return service::UpdaterConfig{updater_settings_.endpoints, updater_settings_.pubkey, version_, install_};
}

void ServiceWiring::fill_services(AppServices& services) {
  services.refresh_organizations = [this](std::shared_ptr<Native>) { return service::refresh_organizations(*account_); };
  services.api_request = api_request_for;
  services.events_socket = [this](std::shared_ptr<Native>) { return service::events_socket(*account_); };
  services.check_for_update = [this]() -> Task<Result<std::optional<std::string>>> {
    auto updater = service::Updater::build(updater_config(), native_->service->http);
    if (!updater.ok()) co_return updater.error();
    auto offered = co_await updater->check();
    if (!offered.ok()) co_return offered.error();
    if (!offered->has_value()) co_return std::optional<std::string>();
    co_return std::optional<std::string>((*offered)->version);
  };
}

Status ServiceWiring::register_commands(CommandRegistry& registry) {
  NUBREL_TRY_STATUS(registry.add_task("login", [this] { return login_body(native_); }));
  NUBREL_TRY_STATUS(registry.add_sync("cancel_login", [this]() -> CommandResult {
    service::cancel_login(*native_->service);
    return Json(nullptr);
  }));
  NUBREL_TRY_STATUS(registry.add_task("logout", [this] { return logout_body(native_); }));
  NUBREL_TRY_STATUS(registry.add_task("api", [this](ApiArgs args) {
    return api_command(*account_, std::move(args.path), std::move(args.method), std::move(args.body));
  }));
  NUBREL_TRY_STATUS(registry.add_task("synchronize", [this] { return synchronize_command(*account_); }));
  NUBREL_TRY_STATUS(registry.add_task("open_nubrel_space",
                                      [this] { return open_nubrel_space_command(*account_); }));
  NUBREL_TRY_STATUS(registry.add_task("open_nubrel_enter", [this](InvitationArgs args) {
    return open_nubrel_enter_command(*account_, std::move(args.link));
  }));
  auto update_body = [this](bool install) -> Task<CommandResult> {
    auto app_folder = platform::files::resolve_app_data_dir();
    auto services = std::make_unique<service::UpdateServices>(service::UpdateServices{
        updater_config(), native_->service->http, native_->ptt.latch, *adapters_->engine, *native_->app,
        app_folder.ok() ? *app_folder / "updates" : std::filesystem::path(),
        // The run ends as quitting ends it, its windows and web processes closed, before the new
        // program takes this process's place.
        [this](const std::filesystem::path& program) {
          restart_.replace(program);
          native_->app->exit_app(0);
        },
        [app = native_->app](int code) { app->exit_app(code); }});
    if (install) {
      auto installed = co_await service::install_update_command(*services);
      co_return installed;
    }
    auto offered = co_await service::check_update_command(*services);
    co_return offered;
  };
  NUBREL_TRY_STATUS(registry.add_task("check_update", [update_body] { return update_body(false); }));
  return registry.add_task("install_update", [update_body] { return update_body(true); });
}

}  // namespace nubrel::app
