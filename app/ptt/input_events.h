// The one entry through which presses, releases and removals reach push-to-talk: the held set,
// binding capture, the user's bindings, the latch and network switching. The event pump and the
// poll thread call it at the same time; the locks go preferences, joined networks, latch, engine,
// with the held set and the capture state always taken alone.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/ptt/ptt_ports.h"
#include "app/ptt/ptt_state.h"
#include "base/json.h"
#include "base/uuid_codec.h"
#include "input-engine/input_event.h"
#include "service/network_records.h"
#include "settings/preferences.h"

namespace nubrel::app::ptt {

using input_engine::HeldInput;
using input_engine::InputEvent;
using service::NetworkRecord;

void handle_input_event(const PttPorts& ports, PttState& state, const InputEvent& event);

// The network voice activation may open: the active one, while it is joined, grants transmit
// and does not demand push-to-talk.
std::optional<Uuid> check_transmit_allowed(const settings::Preferences& prefs,
                                           const std::vector<NetworkRecord>& joined);

// Every joined network's id that reads as a UUID, in list order.
std::vector<Uuid> joined_network_ids(const std::vector<NetworkRecord>& joined);

// The first binding for the event's key; a press also needs each of its modifiers held on some
// device.
std::optional<settings::Binding> find_binding(const std::vector<settings::Binding>& bindings, const InputEvent& event,
                                              const std::set<HeldInput>& held);

// "<device>:<code>", how the latch tells one key from another.
std::string binding_source(const settings::Binding& binding);

// "ptt-state" and "active-network" payloads: the id as a JSON string, or null.
std::string network_payload(const std::optional<Uuid>& network);

}  // namespace nubrel::app::ptt
