#include "app/ptt/input_poll.h"

#include <algorithm>

#include "app/ptt/ptt_state.h"
#include "app/ptt/input_events.h"

namespace nubrel::app::ptt {

namespace {

int rank(const SynthesizedEvent& synthesized) {
  if (synthesized.event.pressed) return synthesized.is_modifier ? 0 : 1;
  return synthesized.is_modifier ? 3 : 2;
}

}  // namespace

std::map<input_engine::HeldInput, bool> polled_inputs(const std::vector<settings::Binding>& bindings) {
  std::map<input_engine::HeldInput, bool> inputs;
  for (const auto& binding : bindings) {
    inputs.try_emplace(input_engine::HeldInput{binding.device, binding.code}, false);
    for (auto modifier : binding.modifiers) inputs.insert_or_assign(input_engine::HeldInput{binding.device, modifier}, true);
  }
  return inputs;
}

std::optional<SynthesizedEvent> diff_polled_input(const std::set<input_engine::HeldInput>& held,
                                                  const input_engine::HeldInput& input, bool is_modifier,
                                                  std::optional<bool> system_pressed) {
  if (!system_pressed) return std::nullopt;
  const bool is_held = held.contains(input);
  if (is_held == *system_pressed) return std::nullopt;
  return SynthesizedEvent{input_engine::InputEvent{input.device, input.code, *system_pressed}, is_modifier};
}

void order_synthesized_events(std::vector<SynthesizedEvent>& events) {
  std::stable_sort(events.begin(), events.end(),
                   [](const SynthesizedEvent& a, const SynthesizedEvent& b) { return rank(a) < rank(b); });
}

std::vector<SynthesizedEvent> poll_once(const PttPorts& ports, PttState& state) {
  const auto bindings = state.prefs.with([](const settings::Preferences& prefs) { return prefs.bindings; });
  const auto held = state.held_inputs.copy();
  const auto inputs = polled_inputs(bindings);
  std::vector<SynthesizedEvent> events;
  if (inputs.empty()) return events;
  std::vector<std::uint16_t> codes;
  for (const auto& [input, is_modifier] : inputs) codes.push_back(input.code);
  // One look at the system serves every input: the cycle runs up to 100 times a second.
  const auto answers = ports.codes_pressed(codes);
  auto answer = answers.begin();
  for (const auto& [input, is_modifier] : inputs) {
    if (answer == answers.end()) break;
    if (auto event = diff_polled_input(held, input, is_modifier, *answer++)) events.push_back(std::move(*event));
  }
  order_synthesized_events(events);
  return events;
}

std::chrono::milliseconds next_poll_period(PttState& state) {
  const auto bindings =
      state.prefs.with([](const settings::Preferences& prefs) { return prefs.bindings; });
  const auto watched = polled_inputs(bindings);
  const auto held = state.held_inputs.copy();
  const bool watched_held =
      std::any_of(held.begin(), held.end(),
                  [&](const input_engine::HeldInput& input) { return watched.contains(input); });
  return watched_held ? kPollPeriod : kIdlePollPeriod;
}

// A stop ends the wait at once.
void input_poll_loop(const PttPorts& ports, std::shared_ptr<PttState> state, std::stop_token stop) {
  auto period = kIdlePollPeriod;
  while (!stop.stop_requested()) {
    state->input_pressed.wait_for(period, stop);
    if (stop.stop_requested()) return;
    for (const auto& synthesized : poll_once(ports, *state)) handle_input_event(ports, *state, synthesized.event);
    period = next_poll_period(*state);
  }
}

}  // namespace nubrel::app::ptt
