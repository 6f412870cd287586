// The network transmitted to, or none. The UUID means nothing while `present` is clear.
#pragma once

#include <boost/uuid/uuid.hpp>

namespace nubrel {

struct TransmitTarget {
  bool present = false;
  boost::uuids::uuid network{};

  static TransmitTarget none() { return {}; }
  static TransmitTarget to(const boost::uuids::uuid& network) { return {true, network}; }

  friend bool operator==(const TransmitTarget& a, const TransmitTarget& b) {
    if (!a.present || !b.present) return a.present == b.present;
    return a.network == b.network;
  }
};

}  // namespace nubrel
