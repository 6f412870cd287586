#include "app/ptt/ptt_commands.h"

#include "app/ptt/ptt_state.h"
#include "app/ptt/input_events.h"
#include "app/ptt/ptt_latch.h"
#include "base/error_codes.h"
#include "base/page_names.h"

namespace nubrel::app::ptt {

Status ptt_command(const PttPorts& ports, PttState& state, bool pressed) {
  const auto prefs = state.prefs.copy();
  if (!prefs.active_network) return error(errc::network_required);
  const bool toggle = prefs.mode == settings::PttMode::toggle;
  return state.latch.with([&](PttLatch& latch) -> Status {
    if (pressed) {
      const Status allowed = ports.engine->may_transmit_on(*prefs.active_network);
      if (press_ptt_latch(latch, kScreenSource, *prefs.active_network, toggle, allowed.ok()) == PressOutcome::refused) {
        return allowed.error();
      }
    } else {
      release_ptt_latch_source(latch, kScreenSource, toggle);
    }
    ports.engine->set_ptt_target(latch.target);
    state.events.emit(nubrel::page_event::ptt_state, network_payload(latch.target));
    return {};
  });
}

void mute_command(const PttPorts& ports, PttState& state, bool microphone, bool deafen) {
  ports.engine->set_microphone_muted(microphone);
  ports.engine->set_deafen(deafen);
  state.latch.with([](PttLatch& latch) { clear_ptt_latch(latch); });
  ports.engine->set_ptt_target(std::nullopt);
}

}  // namespace nubrel::app::ptt
