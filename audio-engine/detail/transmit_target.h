// An optional network to transmit to.
#pragma once

#include "base/uuid.h"

namespace nubrel::audio_engine {

struct TransmitTarget {
  bool present = false;
  Uuid network{};  // meaningless while !present

  static TransmitTarget none() { return {}; }
  static TransmitTarget to(const Uuid& network) { return {true, network}; }

  friend bool operator==(const TransmitTarget& a, const TransmitTarget& b) {
    return a.present == b.present && (!a.present || a.network == b.network);
  }
};

}  // namespace nubrel::audio_engine
