// The long-lived tasks that keep the page informed: the control-state watcher, the two
// forwarders of the engine's broadcasts, the update checker, the radio poller and the telemetry
// reporter. Each sleeps its period after a cycle has ended and never stops by itself.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/app_services.h"
#include "app/native.h"

namespace nubrel::app {

using Services = std::shared_ptr<const AppServices>;

// Hands the saved device names to the engine; blocking.
Status apply_startup_audio_devices(const std::optional<std::string>& input, const std::optional<std::string>& output,
                                   audio_engine::Engine& engine);

// First applies the saved devices on the blocking pool, then refreshes the organisation every
// period while signed in; leaves voice after the offline limit without a success.
Task<void> control_state_watcher(std::shared_ptr<Native> native, Services services,
                                 std::optional<std::string> input, std::optional<std::string> output);

// Both subscribe before they return, so nothing broadcast after the call is missed.
Task<void> ptt_state_forwarder(std::shared_ptr<Native> native);
Task<void> voice_state_forwarder(std::shared_ptr<Native> native);

Task<void> update_checker(std::shared_ptr<Native> native, Services services);
Task<void> radio_state_poller(std::shared_ptr<Native> native, Services services);
Task<void> telemetry_reporter(std::shared_ptr<Native> native, Services services);

// One cycle of a periodic task, without the sleep before it.
Task<void> update_check_cycle(std::shared_ptr<Native> native, Services services);
Task<void> radio_poll_cycle(std::shared_ptr<Native> native, Services services);
Task<void> telemetry_cycle(std::shared_ptr<Native> native, Services services);

// "OFFLINE" for a lost access or an expired session, "DEGRADED" for anything else.
std::string_view control_state_after_failure(const ErrorCode& code);

}  // namespace nubrel::app
