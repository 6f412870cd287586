#include "app/input_wiring.h"

#include "app/ptt/binding_capture.h"
#include "app/ptt/global_shortcuts.h"
#include "app/ptt/input_events.h"
#include "app/ptt/input_poll.h"
#include "app/ptt/ptt_commands.h"
#include "base/json_codec.h"
#include "base/page_names.h"

namespace nubrel::app {

std::function<ErrorCode(InputChannel& sender, std::stop_token stop)> engine_input_loop(
    std::shared_ptr<input_engine::InputEngine> engine) {
  return [engine](InputChannel& sender, std::stop_token stop) {
    auto stopped = engine->run(sender, stop);
    return stopped.ok() ? ErrorCode(std::string()) : stopped.error();
  };
}

std::shared_ptr<ptt::PttPorts> make_ptt_ports(std::shared_ptr<input_engine::InputEngine> engine) {
  auto ports = std::make_shared<ptt::PttPorts>();
  ports->list_input_devices = [engine] { return engine->list_input_devices(); };
  ports->codes_pressed = [engine](std::span<const std::uint16_t> codes) { return engine->codes_pressed(codes); };
  return ports;
}

void fill_input_ports(InputPorts& input, std::shared_ptr<const ptt::PttPorts> ports) {
  input.handle_input_event = [ports](Native& native, const InputEvent& event) {
    ptt::handle_input_event(*ports, native.ptt, event);
  };
  input.input_poll_loop = [ports](std::shared_ptr<Native> native, std::stop_token stop) {
    ptt::input_poll_loop(*ports, std::shared_ptr<ptt::PttState>(native, &native->ptt), stop);
  };
}

namespace {

Json global_shortcuts_reply(const input_engine::InputEngine& engine, Native& native) {
  auto bindings =
      native.prefs.with([](const settings::Preferences& prefs) { return prefs.bindings; });
  return ptt::global_shortcuts_reply(bindings, engine.global_shortcuts());
}

}  // namespace

void announce_global_shortcuts(const input_engine::InputEngine& engine, Native& native) {
  native.app->emit(
      page_event::global_shortcuts_updated,
      global_shortcuts_reply(engine, native).dump(-1, ' ', false, Json::error_handler_t::replace));
}

void follow_bindings(input_engine::InputEngine& engine, Native& native) {
  engine.set_global_shortcuts(ptt::global_shortcuts_of(native.prefs.copy()));
  announce_global_shortcuts(engine, native);
}

Status register_input_commands(CommandRegistry& registry, std::shared_ptr<input_engine::InputEngine> engine,
                               std::shared_ptr<const ptt::PttPorts> ports, std::shared_ptr<Native> native) {
  NUBREL_TRY_STATUS(registry.add_sync("input_devices", [engine]() -> CommandResult {
    Json devices = Json::array();
    for (const auto& device : engine->list_input_devices()) devices.push_back(to_json_value(device));
    return devices;
  }));
  NUBREL_TRY_STATUS(registry.add_sync("global_shortcuts", [engine, native]() -> CommandResult {
    return global_shortcuts_reply(*engine, *native);
  }));
  NUBREL_TRY_STATUS(registry.add_sync("ptt", [ports, native](const PttArgs& args) -> CommandResult {
    NUBREL_TRY_STATUS(ptt::ptt_command(*ports, native->ptt, args.pressed));
    return Json(nullptr);
  }));
  NUBREL_TRY_STATUS(registry.add_sync("mute", [ports, native](const MuteArgs& args) -> CommandResult {
    ptt::mute_command(*ports, native->ptt, args.microphone, args.deafen);
    return Json(nullptr);
  }));
  return registry.add_sync("capture_binding", [ports, native](const EnabledArgs& args) -> CommandResult {
    ptt::capture_binding_command(*ports, native->ptt, args.enabled);
    return Json(nullptr);
  });
}

}  // namespace nubrel::app
