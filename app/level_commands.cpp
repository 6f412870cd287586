#include "app/level_commands.h"

#include <charconv>
#include <cstdlib>

namespace nubrel::app {

namespace {

// The shortest decimal text that reads back as the same float: -23.01f travels as -23.01.
double shortest_decimal(float value) {
  char text[32];
  auto end = std::to_chars(text, text + sizeof text - 1, value).ptr;
  *end = '\0';
  return std::strtod(text, nullptr);
}

}  // namespace

Status register_audio_commands(CommandRegistry& registry, std::shared_ptr<audio_engine::EngineLevels> engine) {
  NUBREL_TRY_STATUS(
      registry.add_sync("capture_meter", [engine]() -> CommandResult {
        settings::LevelMeter level = engine->capture_level();
        return nlohmann::json{{"dbfs", shortest_decimal(level.dbfs)}, {"active", level.active}};
      }));
  NUBREL_TRY_STATUS(
      registry.add_sync("microphone_test", [engine](const EnabledArgs& args) -> CommandResult {
        if (!engine->set_microphone_monitor(args.enabled).ok()) {
          return error(errc::audio_device_unavailable);
        }
        return nlohmann::json();
      }));
  return registry.add_sync("connection_quality", [engine]() -> CommandResult {
    return nlohmann::json(engine->connection_quality_level());
  });
}

}  // namespace nubrel::app
