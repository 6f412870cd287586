// The poll thread: it compares the system's state of each input a binding uses with the held set
// and makes up the presses and releases that raw input missed. It looks every 10 ms while such an
// input is held, so a missed release ends a transmission at once; with none held it looks every
// 200 ms, and a press raw input saw makes it look at once.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stop_token>
#include <vector>

#include "app/ptt/ptt_ports.h"
#include "app/ptt/ptt_state.h"
#include "input-engine/input_event.h"
#include "settings/binding.h"

namespace nubrel::app::ptt {

inline constexpr std::chrono::milliseconds kPollPeriod{10};
inline constexpr std::chrono::milliseconds kIdlePollPeriod{200};

struct SynthesizedEvent {
  input_engine::InputEvent event;
  bool is_modifier = false;
  friend bool operator==(const SynthesizedEvent&, const SynthesizedEvent&) = default;
};

// Each binding's key under its device, and its modifiers under the same device, flagged true
// when any binding names the pair as a modifier.
std::map<input_engine::HeldInput, bool> polled_inputs(const std::vector<settings::Binding>& bindings);

// A press when the system holds an input the held set lacks, a release for the reverse.
std::optional<SynthesizedEvent> diff_polled_input(const std::set<input_engine::HeldInput>& held,
                                                  const input_engine::HeldInput& input, bool is_modifier,
                                                  std::optional<bool> system_pressed);

// Modifier presses first and modifier releases last, so a binding's modifiers are held before
// its key acts and until after its key's release; stable within a rank.
void order_synthesized_events(std::vector<SynthesizedEvent>& events);

// One cycle: what the bindings and the held set say now, against the system's key state.
std::vector<SynthesizedEvent> poll_once(const PttPorts& ports, PttState& state);

// The wait before the next cycle: the short period while the held set holds an input that the
// bindings watch.
std::chrono::milliseconds next_poll_period(PttState& state);

// Until stop is requested.
void input_poll_loop(const PttPorts& ports, std::shared_ptr<PttState> state, std::stop_token stop);

}  // namespace nubrel::app::ptt
