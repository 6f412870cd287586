#include "app/level_commands.h"

#include <charconv>
#include <chrono>
#include <cstdlib>

#include "base/timeout.h"

namespace nubrel::app {

namespace {

constexpr std::chrono::seconds kMeasureLimit{4};

// The shortest decimal text that reads back as the same float: -23.01f travels as -23.01.
double shortest_decimal(float value) {
  char text[32];
  auto end = std::to_chars(text, text + sizeof text - 1, value).ptr;
  *end = '\0';
  return std::strtod(text, nullptr);
}

// Measured at each ask, so the bars follow the links while the page polls; a measurement that
// takes longer than the diagnostics' own limit leaves the last level.
boost::asio::awaitable<CommandResult> measured_quality(std::shared_ptr<audio_engine::EngineLevels> engine) {
  (void)co_await with_timeout(kMeasureLimit, engine->measure_connection_quality());
  co_return nlohmann::json(engine->connection_quality_level());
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
  return registry.add_task("connection_quality", [engine] { return measured_quality(engine); });
}

}  // namespace nubrel::app
