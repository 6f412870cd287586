// The push-to-talk latch and the held inputs as the shared state keeps them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/uuid.h"

namespace nubrel::app {

struct PttLatch {
  std::optional<std::string> holder;  // the source holding transmission ("screen", a device)
  std::optional<Uuid> target;
  friend bool operator==(const PttLatch&, const PttLatch&) = default;
};

// Frees the latch only when it transmits to that network; the engine is not touched.
inline void release_ptt_latch_network(PttLatch& latch, const Uuid& network) {
  if (latch.target == network) latch = PttLatch{};
}

struct HeldInput {
  std::string device;
  std::uint16_t code = 0;
  friend auto operator<=>(const HeldInput&, const HeldInput&) = default;
};

}  // namespace nubrel::app
