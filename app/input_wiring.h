// The input engine and push-to-talk behind the input threads and the input commands.
#pragma once

#include <memory>

#include "app/command_registry.h"
#include "app/input_threads.h"
#include "app/ptt/ptt_ports.h"
#include "input-engine/input_engine.h"

namespace nubrel::app {

// The listener thread's body: the engine until stop is asked, or its start-up failure.
std::function<ErrorCode(InputChannel& sender, std::stop_token stop)> engine_input_loop(
    std::shared_ptr<input_engine::InputEngine> engine);

// The input engine's device list and key state; the engine and the save are set once `Native`
// exists, before the input threads start.
std::shared_ptr<ptt::PttPorts> make_ptt_ports(std::shared_ptr<input_engine::InputEngine> engine);

// The pump's and the poll thread's push-to-talk bodies.
void fill_input_ports(InputPorts& input, std::shared_ptr<const ptt::PttPorts> ports);

// "global-shortcuts-updated" with what the preferences' bindings now are to the desktop. Any
// thread.
void announce_global_shortcuts(const input_engine::InputEngine& engine, Native& native);
// The preferences' bindings become the engine's global shortcuts, then are announced.
void follow_bindings(input_engine::InputEngine& engine, Native& native);

// "input_devices" (the engine's list as a JSON array), "global_shortcuts", "ptt", "mute" and
// "capture_binding".
Status register_input_commands(CommandRegistry& registry, std::shared_ptr<input_engine::InputEngine> engine,
                               std::shared_ptr<const ptt::PttPorts> ports, std::shared_ptr<Native> native);

}  // namespace nubrel::app
