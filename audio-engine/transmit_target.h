// An optional network to transmit to.
#pragma once

#include <boost/uuid/uuid.hpp>

namespace nubrel::audio {

struct TransmitTarget {
  bool present = false;
  boost::uuids::uuid network{};  // meaningless while !present

  static TransmitTarget none() { return {}; }
  static TransmitTarget to(const boost::uuids::uuid& network) { return {true, network}; }

  friend bool operator==(const TransmitTarget& a, const TransmitTarget& b) {
    return a.present == b.present && (!a.present || a.network == b.network);
  }
};

}  // namespace nubrel::audio
