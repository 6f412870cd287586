#include "app/radio_wiring.h"

#include "platform/livekit/room_client.h"
#include "radio/broadcast_volume.h"
#include "radio/control_commands.h"
#include "radio/library_commands.h"
#include "radio/media/room_broadcast.h"
#include "radio/operators.h"
#include "radio/state_refresh.h"

namespace nubrel::app {

namespace {

using Context = std::shared_ptr<radio::RadioContext>;

// The commands without arguments that move the radio.
Status add_plain(CommandRegistry& registry, const Context& context, std::string_view name,
                 Task<Result<Json>> (*body)(Context)) {
  return registry.add_task(name, [context, body] { return body(context); });
}

Status add_off_air(CommandRegistry& registry, const Context& context, std::string_view name, std::string_view action) {
  return registry.add_task(name, [context, action] { return radio::radio_off_air_command(context, action); });
}

}  // namespace

RadioWiring::RadioWiring(Runtime& runtime, platform::dialogs::PostToMain post_to_main)
    : runtime_(runtime), post_to_main_(std::move(post_to_main)) {}

void RadioWiring::fill_services(AppServices& services) {
  services.refresh_radio_state = [this](std::shared_ptr<Native>) { return radio::refresh_radio_state(context_); };
}

void RadioWiring::attach(const std::shared_ptr<Native>& native, const std::shared_ptr<const AppServices>& services) {
  context_ = std::make_shared<radio::RadioContext>(radio::RadioApp::of_this_process());
  context_->runtime = native->radio_runtime;
  context_->prefs = std::shared_ptr<Guarded<settings::Preferences>>(native, &native->prefs);
  context_->events = native->app;
  context_->api_request = [native, services](std::string method, std::string path, std::optional<Json> body) {
    return services->api_request(native, std::move(method), std::move(path), std::move(body));
  };
  context_->refresh_organizations = [native, services] { return services->refresh_organizations(native); };
  context_->write_preferences = [native, services](const settings::PreferencesEdit& edit) {
    return services->write_preferences(*native, edit);
  };
  context_->broadcast = std::make_shared<radio::media::RoomBroadcast>(
      [executor = runtime_.task_executor()] { return platform::livekit::make_livekit_room_client(executor); });
  context_->file_chooser = platform::dialogs::make_desktop_file_chooser(post_to_main_);
  context_->tasks = runtime_.task_executor();
  context_->blocking = runtime_.blocking_executor();
}

Status RadioWiring::register_commands(CommandRegistry& registry) {
  const Context context = context_;
  NUBREL_TRY_STATUS(registry.add_sync("radio_library", [context] {
    return radio::radio_library(*context);
  }));
  NUBREL_TRY_STATUS(registry.add_sync("radio_broadcast_volume", [context](const VolumeArgs& args) {
    return radio::radio_broadcast_volume(*context, args.volume);
  }));
  NUBREL_TRY_STATUS(registry.add_task("radio_remove_media", [context](IdArgs args) {
    return radio::radio_remove_media(context, args.id);
  }));
  NUBREL_TRY_STATUS(registry.add_task("radio_set_media_gain", [context](MediaGainArgs args) {
    return radio::radio_set_media_gain(context, args.id, args.gain_db);
  }));
  NUBREL_TRY_STATUS(registry.add_task("radio_save_playlist", [context](PlaylistArgs args) {
    return radio::radio_save_playlist(context, args.id, std::move(args.name), std::move(args.items), args.repeat);
  }));
  NUBREL_TRY_STATUS(registry.add_task("radio_delete_playlist", [context](IdArgs args) {
    return radio::radio_delete_playlist(context, args.id);
  }));
  NUBREL_TRY_STATUS(registry.add_task("radio_choose_file", [context] { return radio::radio_choose_file(context); }));
  NUBREL_TRY_STATUS(registry.add_task("radio_import_file", [context](FilePathArgs args) {
    return radio::radio_import_file(context, std::move(args.path));
  }));
  NUBREL_TRY_STATUS(registry.add_task("radio_play", [context](MediaIdArgs args) {
    return radio::radio_play(context, args.media_id);
  }));
  NUBREL_TRY_STATUS(registry.add_task("radio_seek", [context](SeekArgs args) {
    return radio::radio_seek(context, args.position_ms);
  }));
  NUBREL_TRY_STATUS(add_off_air(registry, context, "radio_stop", "STOP"));
  NUBREL_TRY_STATUS(add_off_air(registry, context, "radio_takeover", "TAKEOVER"));
  NUBREL_TRY_STATUS(add_off_air(registry, context, "radio_return_auto", "RETURN_AUTO"));
  NUBREL_TRY_STATUS(add_plain(registry, context, "radio_pause", radio::radio_pause));
  NUBREL_TRY_STATUS(add_plain(registry, context, "radio_resume", radio::radio_resume));
  return add_plain(registry, context, "radio_regisseurs", radio::radio_regisseurs);
}

}  // namespace nubrel::app
