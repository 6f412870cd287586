// An optional network to transmit to.
#pragma once

#include <optional>

#include "base/uuid.h"

namespace nubrel::audio_engine {

struct TransmitTarget {
  bool present = false;
  Uuid network{};  // meaningless while !present

  static TransmitTarget none() { return {}; }
  static TransmitTarget to(const Uuid& network) { return {true, network}; }
  static TransmitTarget of(const std::optional<Uuid>& network) { return network ? to(*network) : none(); }

  friend bool operator==(const TransmitTarget& a, const TransmitTarget& b) {
    return a.present == b.present && (!a.present || a.network == b.network);
  }
};

}  // namespace nubrel::audio_engine
