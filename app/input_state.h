// The push-to-talk latch as the shared state keeps it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/uuid.h"
#include "input-engine/input_event.h"

namespace nubrel::app {

using input_engine::HeldInput;

struct PttLatch {
  std::optional<std::string> holder;  // the source holding transmission ("screen", a device)
  std::optional<Uuid> target;
  friend bool operator==(const PttLatch&, const PttLatch&) = default;
};

// Frees the latch only when it transmits to that network; the engine is not touched.
inline void release_ptt_latch_network(PttLatch& latch, const Uuid& network) {
  if (latch.target == network) latch = PttLatch{};
}

}  // namespace nubrel::app
