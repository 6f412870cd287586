#include "app/background_tasks.h"
#include "base/page_names.h"

#include <cstdlib>
#include <variant>

#include "app/telemetry_report.h"
#include "base/runtime.h"
#include "base/timeout.h"

namespace nubrel::app {

namespace {

std::string json_text(const std::string& text) { return Json(text).dump(); }

std::string transmit_state_text(const audio_engine::TransmitState& state) {
  return state ? json_text(uuid_text(*state)) : "null";
}

void emit(Native& native, std::string_view event, const std::string& payload) {
  native.app->emit(event, payload);
}

Task<bool> signed_in(Native& native) {
  auto session = co_await native.service->session.lock();
  co_return session->has_value();
}

Task<void> leave_voice(Native& native) {
  co_await native.audio_engine->disconnect_voice();
  native.account.voice_permissions.with([](auto& permissions) { permissions.clear(); });
}

Task<void> forward_transmit_state(std::shared_ptr<Native> native, BroadcastReceiver<audio_engine::TransmitState> receiver) {
  for (;;) {
    auto item = co_await receiver.recv();
    if (std::holds_alternative<BroadcastClosed>(item)) co_return;
    // Lost items are replaced by the engine's present state.
    auto state = std::holds_alternative<BroadcastLagged>(item) ? native->audio_engine->current_transmit_state()
                                                               : std::get<audio_engine::TransmitState>(item);
    emit(*native, page_event::ptt_state, transmit_state_text(state));
  }
}

void apply_voice_state(Native& native, const settings::VoiceState& update) {
  if (update.state == "DISCONNECTED") {
    // A rights change reconnects at once: the old room's end may come after the new room's rights
    // were stored, and dropping them would have the next reconcile connect it yet again.
    if (!native.audio_engine->holds_live_room(update.network_id)) {
      native.account.voice_permissions.with([&](auto& permissions) { permissions.erase(update.network_id); });
    }
    native.ptt.latch.release_network(update.network_id);
  }
  native.account.speakers.with([&](auto& speakers) { speakers[uuid_text(update.network_id)] = update.speakers; });
  emit(native, page_event::voice_state, to_json_text(update, Layout::compact));
}

Task<void> forward_voice_state(std::shared_ptr<Native> native, BroadcastReceiver<settings::VoiceState> receiver) {
  for (;;) {
    auto item = co_await receiver.recv();
    if (std::holds_alternative<BroadcastClosed>(item)) co_return;
    if (std::holds_alternative<BroadcastLagged>(item)) continue;
    apply_voice_state(*native, std::get<settings::VoiceState>(item));
  }
}

}  // namespace

std::string_view control_state_after_failure(const ErrorCode& code) {
  if (code == errc::client_access_required || code == errc::subscription_required || code == errc::session_expired) {
    return "OFFLINE";
  }
  return "DEGRADED";
}

Status apply_startup_audio_devices(const std::optional<std::string>& input, const std::optional<std::string>& output,
                                   audio_engine::Engine& engine) {
  return engine.select_audio_devices(input, output);
}

Task<void> control_state_watcher(std::shared_ptr<Native> native, Services services,
                                 std::optional<std::string> input, std::optional<std::string> output) {
  // Whatever the device selection reports is dropped. The work is named: a closure temporary
  // handed to a coroutine would be copied without its constructors by this compiler.
  auto select_devices = [engine = native->audio_engine, input, output] {
    return apply_startup_audio_devices(input, output, *engine).ok();
  };
  co_await run_blocking(services->blocking, select_devices);
  auto last_success = services->now();
  for (;;) {
    co_await sleep_for(services->timing.control_state_period);
    // Awaited apart: this compiler mishandles an await inside a condition.
    bool has_session = co_await signed_in(*native);
    if (!has_session) continue;
    auto refreshed = co_await services->refresh_organizations(native);
    if (refreshed.ok()) {
      last_success = services->now();
      bool selected = native->prefs.with([](const settings::Preferences& prefs) { return prefs.organization.has_value(); });
      emit(*native, page_event::control_state, json_text(selected ? "CONNECTED" : "OFFLINE"));
      continue;
    }
    emit(*native, page_event::control_state, json_text(std::string(control_state_after_failure(refreshed.error()))));
    if (services->now() - last_success > services->timing.voice_offline_limit ||
        refreshed.error() == errc::session_expired) {
      co_await leave_voice(*native);
    }
  }
}

Task<void> ptt_state_forwarder(std::shared_ptr<Native> native) {
  auto receiver = native->audio_engine->subscribe_transmit_state();
  return forward_transmit_state(std::move(native), std::move(receiver));
}

Task<void> voice_state_forwarder(std::shared_ptr<Native> native) {
  auto receiver = native->audio_engine->subscribe_voice_state();
  return forward_voice_state(std::move(native), std::move(receiver));
}

Task<void> update_check_cycle(std::shared_ptr<Native> native, Services services) {
  // Present at all, even empty, means a Flatpak install, which updates itself.
  if (std::getenv("FLATPAK_ID") != nullptr) co_return;
  auto update = co_await services->check_for_update();
  if (update.ok() && update->has_value()) emit(*native, page_event::update_available, json_text(**update));
}

Task<void> update_checker(std::shared_ptr<Native> native, Services services) {
  for (;;) {
    co_await sleep_for(services->timing.update_check_period);
    co_await update_check_cycle(native, services);
  }
}

Task<void> radio_poll_cycle(std::shared_ptr<Native> native, Services services) {
  auto& radio = *native->radio_runtime;
  if (radio.active && !radio.is_radio_transport_running()) co_await services->refresh_radio_state(native);
}

Task<void> radio_state_poller(std::shared_ptr<Native> native, Services services) {
  for (;;) {
    co_await sleep_for(services->timing.radio_poll_period);
    co_await radio_poll_cycle(native, services);
  }
}

Task<void> telemetry_cycle(std::shared_ptr<Native> native, Services services) {
  auto prefs = native->prefs.copy();
  if (!prefs.share_diagnostics || !prefs.organization) co_return;
  auto& engine = *native->audio_engine;
  auto stats = co_await with_timeout(services->timing.telemetry_stats_limit, engine.collect_session_stats());
  TelemetryInputs inputs;
  inputs.organization = *prefs.organization;
  inputs.has_bindings = !prefs.bindings.empty();
  inputs.microphone = engine.input_alive();
  inputs.output = engine.output_alive();
  inputs.mixer = engine.mixer_diagnostics();
  inputs.discarded_tx_frames = engine.dropped_capture_frames();
  inputs.aggregate = aggregate_call_quality(stats.value_or(std::vector<settings::NetworkDiagnostics>{}));
  (void)co_await services->api_request(native, "POST", kTelemetryPath, telemetry_report(inputs));
}

Task<void> telemetry_reporter(std::shared_ptr<Native> native, Services services) {
  for (;;) {
    co_await sleep_for(services->timing.telemetry_period);
    co_await telemetry_cycle(native, services);
  }
}

}  // namespace nubrel::app
