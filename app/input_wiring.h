// The input engine behind the input listener thread and the "input_devices" command.
#pragma once

#include <memory>

#include "app/command_registry.h"
#include "app/input_threads.h"
#include "input-engine/input_engine.h"

namespace nubrel::app {

// The listener thread's body: the engine until stop is asked, or its start-up failure.
std::function<ErrorCode(InputChannel& sender, std::stop_token stop)> engine_input_loop(
    std::shared_ptr<input_engine::InputEngine> engine);

// "input_devices": the engine's list as a JSON array; it never fails.
Status register_input_commands(CommandRegistry& registry, std::shared_ptr<input_engine::InputEngine> engine);

}  // namespace nubrel::app
