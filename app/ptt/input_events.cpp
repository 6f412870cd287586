#include "app/ptt/input_events.h"

#include <algorithm>

#include "app/ptt/ptt_state.h"
#include "app/ptt/binding_capture.h"
#include "app/ptt/ptt_latch.h"
#include "base/error_codes.h"
#include "base/json.h"
#include "base/page_names.h"

namespace nubrel::app::ptt {

namespace {

bool is_toggle(const settings::Preferences& prefs) { return prefs.mode == settings::PttMode::toggle; }

// False when the event changes nothing: a key repeat, or the release of a key never held.
bool update_held_inputs(PttState& state, const InputEvent& event) {
  const bool changed = state.held_inputs.with([&](std::set<HeldInput>& held) {
    HeldInput input{event.device, event.code};
    return event.pressed ? held.insert(std::move(input)).second : held.erase(input) > 0;
  });
  if (changed && event.pressed) state.input_pressed.notify();
  return changed;
}

void handle_device_removal(const PttPorts& ports, PttState& state, const InputEvent& event) {
  state.held_inputs.with([&](std::set<HeldInput>& held) {
    std::erase_if(held, [&](const HeldInput& input) { return input.device == event.device; });
  });
  state.latch.with([](PttLatch& latch) { clear_ptt_latch(latch); });
  ports.engine->set_ptt_target(std::nullopt);
  state.events.emit(page_event::input_disconnected, Json{{"device", event.device}}.dump());
}

std::optional<Uuid> network_with_binding_key(const std::vector<NetworkRecord>& joined, const std::string& key) {
  for (const auto& network : joined) {
    if (network.binding_key == key) return network.id;
  }
  return std::nullopt;
}

// A switch ends any transmission, whoever held it. True when the active network moved.
bool switch_active_network(const PttPorts& ports, PttState& state, settings::Preferences& prefs,
                           const std::vector<NetworkRecord>& joined, bool next) {
  const auto ids = joined_network_ids(joined);
  if (ids.empty()) return false;
  const std::size_t n = ids.size();
  std::size_t i = 0;
  if (prefs.active_network) {
    auto found = std::find(ids.begin(), ids.end(), *prefs.active_network);
    if (found != ids.end()) i = static_cast<std::size_t>(found - ids.begin());
  }
  prefs.active_network = ids[next ? (i + 1) % n : (i + n - 1) % n];
  ports.engine->set_voice_activation_network(check_transmit_allowed(prefs, joined));
  state.latch.with([](PttLatch& latch) { clear_ptt_latch(latch); });
  ports.engine->set_ptt_target(std::nullopt);
  state.events.emit(page_event::active_network, network_payload(prefs.active_network));
  return true;
}

void press_on_network(const PttPorts& ports, PttState& state, const std::string& source, const Uuid& network,
                      bool toggle) {
  state.latch.with([&](PttLatch& latch) {
    const Status allowed = ports.engine->may_transmit_on(network);
    if (press_ptt_latch(latch, source, network, toggle, allowed.ok()) == PressOutcome::refused) {
      state.events.emit(page_event::voice_error, Json(allowed.error().text()).dump());
    }
    ports.engine->set_ptt_target(latch.target);
    state.events.emit(nubrel::page_event::ptt_state, network_payload(latch.target));
  });
}

struct SwitchDone {
  bool switched = false;
  bool play_cue = false;
};

SwitchDone act_on_press(const PttPorts& ports, PttState& state, const settings::Binding& binding,
                        const std::string& source) {
  return state.prefs.with([&](settings::Preferences& prefs) {
    return state.joined_networks.with([&](const std::vector<NetworkRecord>& joined) {
      SwitchDone done;
      if (binding.action == "next" || binding.action == "previous") {
        done.switched = switch_active_network(ports, state, prefs, joined, binding.action == "next");
        done.play_cue = done.switched && prefs.network_change_sound;
        return done;
      }
      const auto target =
          binding.action == "common" ? prefs.active_network : network_with_binding_key(joined, binding.action);
      if (target) press_on_network(ports, state, source, *target, is_toggle(prefs));
      return done;
    });
  });
}

void act_on_release(const PttPorts& ports, PttState& state, const std::string& source) {
  state.prefs.with([&](const settings::Preferences& prefs) {
    state.latch.with([&](PttLatch& latch) {
      release_ptt_latch_source(latch, source, is_toggle(prefs));
      ports.engine->set_ptt_target(latch.target);
      state.events.emit(nubrel::page_event::ptt_state, network_payload(latch.target));
    });
  });
}

}  // namespace

std::string network_payload(const std::optional<Uuid>& network) {
  return network ? Json(uuid_text(*network)).dump() : std::string("null");
}

std::string binding_source(const settings::Binding& binding) {
  return binding.device + ":" + std::to_string(binding.code);
}

std::vector<Uuid> joined_network_ids(const std::vector<NetworkRecord>& joined) {
  std::vector<Uuid> ids;
  for (const auto& network : joined) {
    if (network.id) ids.push_back(*network.id);
  }
  return ids;
}

std::optional<Uuid> check_transmit_allowed(const settings::Preferences& prefs,
                                           const std::vector<NetworkRecord>& joined) {
  if (!prefs.active_network || !prefs.voice_activation) return std::nullopt;
  for (const auto& network : joined) {
    // As UUIDs: a service that writes ids in capitals names the same network.
    if (network.id != prefs.active_network || !network.tx || network.ptt_required) continue;
    return prefs.active_network;
  }
  return std::nullopt;
}

std::optional<settings::Binding> find_binding(const std::vector<settings::Binding>& bindings, const InputEvent& event,
                                              const std::set<HeldInput>& held) {
  auto modifier_held = [&](std::uint16_t code) {
    return std::any_of(held.begin(), held.end(), [&](const HeldInput& input) { return input.code == code; });
  };
  for (const auto& binding : bindings) {
    if (binding.device != event.device || binding.code != event.code) continue;
    // A release ignores the modifiers, so letting go of them first still ends the transmission.
    if (event.pressed && !std::all_of(binding.modifiers.begin(), binding.modifiers.end(), modifier_held)) continue;
    return binding;
  }
  return std::nullopt;
}

void handle_input_event(const PttPorts& ports, PttState& state, const InputEvent& event) {
  if (event.code == input_engine::kDeviceRemovedCode) {
    handle_device_removal(ports, state, event);
    return;
  }
  if (!update_held_inputs(state, event)) return;
  if (state.capturing_binding.load()) {
    apply_capture_rules(ports, state, event);
    return;
  }
  const auto held = state.held_inputs.copy();
  const auto binding = state.prefs.with(
      [&](const settings::Preferences& prefs) { return find_binding(prefs.bindings, event, held); });
  if (!binding) return;
  const std::string source = binding_source(*binding);
  if (!event.pressed) {
    act_on_release(ports, state, source);
    return;
  }
  const SwitchDone done = act_on_press(ports, state, *binding, source);
  if (!done.switched) return;
  ports.write_preferences();
  if (done.play_cue) ports.engine->play_network_change_cue();
}

}  // namespace nubrel::app::ptt
