#include "app/ptt/binding_capture.h"

#include "app/ptt/ptt_state.h"
#include "app/ptt/ptt_latch.h"
#include "base/page_names.h"
#include "input-engine/key_names.h"

namespace nubrel::app::ptt {

namespace {

constexpr std::uint16_t kLeftMouseCode = input_engine::kFirstMouseCode;

Json nullable(const std::optional<std::string>& text) { return text ? Json(*text) : Json(nullptr); }

}  // namespace

std::vector<std::uint16_t> held_modifier_codes(const std::set<input_engine::HeldInput>& held) {
  std::set<std::uint16_t> codes;
  for (const auto& input : held) {
    if (input_engine::is_modifier_code(input.code)) codes.insert(input.code);
  }
  return {codes.begin(), codes.end()};
}

void capture_binding_command(const PttPorts& ports, PttState& state, bool enabled) {
  ports.engine->set_ptt_target(std::nullopt);
  state.latch.with([](PttLatch& latch) { clear_ptt_latch(latch); });
  state.capturing_binding.store(enabled);
  state.capture_candidate.replace(std::nullopt);
}

void apply_capture_rules(const PttPorts& ports, PttState& state, const input_engine::InputEvent& event) {
  const input_engine::HeldInput input{event.device, event.code};
  if (input_engine::is_modifier_code(event.code)) {
    if (event.pressed) {
      state.capture_candidate.replace(input);
    } else if (state.capture_candidate.copy() == input) {
      capture_binding_event(ports, state, event, event.code, {});
    }
    return;
  }
  if (!event.pressed) return;
  const auto modifiers = state.held_inputs.with(
      [](const std::set<input_engine::HeldInput>& held) { return held_modifier_codes(held); });
  if (event.code == kLeftMouseCode && modifiers.empty()) return;
  capture_binding_event(ports, state, event, event.code, modifiers);
}

void capture_binding_event(const PttPorts& ports, PttState& state, const input_engine::InputEvent& event,
                           std::uint16_t code, const std::vector<std::uint16_t>& modifiers) {
  std::optional<std::string> device_name;
  for (const auto& device : ports.list_input_devices()) {
    if (device.id == event.device) {
      device_name = device.name;
      break;
    }
  }
  Json payload{{"device", event.device},
               {"code", code},
               {"modifiers", modifiers},
               {"modifier_names", input_engine::key_names_of(modifiers)},
               {"shortcut", nullable(input_engine::shortcut_text(modifiers, code))},
               {"device_name", nullable(device_name)},
               {"key_name", input_engine::key_name(code)}};
  state.events.emit(page_event::binding_captured, payload.dump());
  state.capturing_binding.store(false);
  state.capture_candidate.replace(std::nullopt);
}

}  // namespace nubrel::app::ptt
