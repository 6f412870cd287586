// Learning a binding from the member's next input: while capture is on no binding acts, and the
// first input that completes it is announced with "binding-captured".
#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "app/ptt/ptt_ports.h"
#include "app/ptt/ptt_state.h"
#include "input-engine/input_event.h"

namespace nubrel::app::ptt {

// "capture_binding": starting and cancelling alike end any transmission.
void capture_binding_command(const PttPorts& ports, PttState& state, bool enabled);

// For an event that changed the held set while capture is on. A modifier completes the capture
// only when it is released on its own; any other first press completes it with the modifiers
// held, except an unmodified left click, which is the member clicking the page.
void apply_capture_rules(const PttPorts& ports, PttState& state, const input_engine::InputEvent& event);

// Announces the captured input and ends capture.
void capture_binding_event(const PttPorts& ports, PttState& state, const input_engine::InputEvent& event,
                           std::uint16_t code, const std::vector<std::uint16_t>& modifiers);

// The modifier codes held on any device, ascending, each once.
std::vector<std::uint16_t> held_modifier_codes(const std::set<input_engine::HeldInput>& held);

}  // namespace nubrel::app::ptt
