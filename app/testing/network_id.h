// Networks that tests tell apart by one number.
#pragma once

#include <cstdint>

#include "base/uuid.h"

namespace nubrel::app::testing {

inline Uuid network(int n) {
  Uuid id{};
  id.data[15] = static_cast<std::uint8_t>(n);
  id.data[14] = static_cast<std::uint8_t>(n >> 8);
  return id;
}

}  // namespace nubrel::app::testing
