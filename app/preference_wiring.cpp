#include "app/preference_wiring.h"

#include "base/runtime.h"
#include "settings/preference_commands.h"

namespace nubrel::app {

namespace {

class EngineInputDevices final : public settings::InputDeviceList {
 public:
  explicit EngineInputDevices(std::shared_ptr<const AppServices> services) : services_(std::move(services)) {}
  std::vector<input_engine::InputDevice> list_input_devices() override { return services_->list_input_devices(); }

 private:
  std::shared_ptr<const AppServices> services_;
};

struct PreferenceWiring {
  PreferenceWiring(const std::shared_ptr<Native>& native, std::shared_ptr<const AppServices> services)
      : engine(native->audio_engine),
        radio(native->radio_runtime),
        devices(std::move(services)),
        commands{native->prefs, native->account.user_name, native->ptt.latch, *engine,
                 *engine, *radio, devices, *native->app} {}
  std::shared_ptr<audio_engine::Engine> engine;
  std::shared_ptr<radio::RadioRuntime> radio;
  EngineInputDevices devices;
  settings::PreferenceServices commands;
};

// The file work off the main thread; the answer waits for the write that holds this save.
Task<CommandResult> finish_save(boost::asio::any_io_executor blocking, Result<settings::QueuedPreferencesSave> queued) {
  if (!queued.ok()) co_return queued.error();
  auto wait = [save = *queued] { return save.wait(); };
  auto saved = co_await run_blocking(std::move(blocking), std::move(wait));
  if (!saved.ok()) co_return saved.error();
  co_return Json(nullptr);
}

// Only the file work blocks a pool thread: the refresh may itself need the pool (a token refresh
// stores the new session there), so it is awaited here.
Task<CommandResult> finish_whole_save(std::shared_ptr<Native> native, std::shared_ptr<const AppServices> services,
                                      Result<settings::QueuedPreferencesSave> queued) {
  auto saved = co_await finish_save(services->blocking, std::move(queued));
  if (!saved.ok()) co_return saved;
  // The mixer follows the saved record at once, whatever the service answers.
  native->audio_engine->apply_network_settings(native->prefs.copy());
  services->preferences_saved(*native);
  // The answer is the save's: the refresh's own failures reach the page as its state and events.
  (void)co_await services->refresh_organizations(native);
  co_return Json(nullptr);
}

CommandResult json_answer(const Result<std::string>& text) {
  if (!text.ok()) return text.error();
  return JsonReply::written(*text);
}

}  // namespace

Status register_preference_commands(CommandRegistry& registry, std::shared_ptr<Native> native,
                                    std::shared_ptr<const AppServices> services) {
  auto wiring = std::make_shared<PreferenceWiring>(native, services);
  NUBREL_TRY_STATUS(registry.add_sync("preferences", [wiring] {
    return json_answer(preferences_command(wiring->commands));
  }));
  NUBREL_TRY_STATUS(registry.add_task("save_preferences", [wiring, native, services](PreferencesArgs args) {
    // Queued here, on the main thread as the call arrives, so the saves keep the page's order.
    return finish_whole_save(native, services, queue_saved_preferences(wiring->commands, std::move(args.value)));
  }));
  NUBREL_TRY_STATUS(registry.add_task("set_participant_volume", [wiring, services](ParticipantVolumeArgs args) {
    // Queued here, on the main thread as the call arrives, so the saves keep the slider's order.
    return finish_save(services->blocking, queue_participant_volume(wiring->commands, args.participant_id, args.gain));
  }));
  return registry.add_sync("set_user_name", [wiring](const UserNameArgs& args) {
    return json_answer(set_user_name_command(wiring->commands, args.name));
  });
}

}  // namespace nubrel::app
