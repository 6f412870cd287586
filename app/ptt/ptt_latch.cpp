#include "app/ptt/ptt_latch.h"

namespace nubrel::app::ptt {

void clear_ptt_latch(PttLatch& latch) { latch = PttLatch{}; }

PressOutcome press_ptt_latch(PttLatch& latch, std::string_view source, const Uuid& network, bool toggle,
                             bool allowed) {
  if (!allowed) return PressOutcome::refused;
  if (toggle && latch.target == network) {
    clear_ptt_latch(latch);
  } else if (toggle || !latch.target) {
    latch = PttLatch{std::string(source), network};
  }
  return PressOutcome::accepted;
}

void release_ptt_latch_source(PttLatch& latch, std::string_view source, bool toggle) {
  if (!toggle && latch.holder == source) clear_ptt_latch(latch);
}

void release_ptt_latch_network(PttLatch& latch, const Uuid& network) {
  if (latch.target == network) clear_ptt_latch(latch);
}

}  // namespace nubrel::app::ptt
