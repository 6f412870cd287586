#include "app/input_wiring.h"

#include "base/json_codec.h"

namespace nubrel::app {

std::function<ErrorCode(InputChannel& sender, std::stop_token stop)> engine_input_loop(
    std::shared_ptr<input_engine::InputEngine> engine) {
  return [engine](InputChannel& sender, std::stop_token stop) {
    auto stopped = engine->run(sender, stop);
    return stopped.ok() ? ErrorCode(std::string()) : stopped.error();
  };
}

Status register_input_commands(CommandRegistry& registry, std::shared_ptr<input_engine::InputEngine> engine) {
  return registry.add_sync("input_devices", [engine]() -> CommandResult {
    Json devices = Json::array();
    for (const auto& device : engine->list_input_devices()) devices.push_back(to_json_value(device));
    return devices;
  });
}

}  // namespace nubrel::app
