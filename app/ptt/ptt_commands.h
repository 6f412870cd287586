// The page's side of push-to-talk: the on-screen button, which always acts on the active
// network, and the microphone and sound-output switches. Both run on the main thread.
#pragma once

#include "app/ptt/ptt_ports.h"
#include "app/ptt/ptt_state.h"
#include "base/result.h"

namespace nubrel::app::ptt {

// "ptt": fails with "network_required" without an active network and with "tx_denied" when the
// engine refuses the press, which then changes nothing and tells the page nothing.
Status ptt_command(const PttPorts& ports, PttState& state, bool pressed);

// "mute": empties the latch and withdraws the engine's target on every call, so that a call
// that only silences the output cannot leave the microphone on air.
void mute_command(const PttPorts& ports, PttState& state, bool microphone, bool deafen);

}  // namespace nubrel::app::ptt
