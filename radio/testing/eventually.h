// Waits for a condition within a generous bound, for tests on loaded machines.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace nubrel::radio::testing {

// False when the condition never held within the bound.
inline bool eventually(const std::function<bool()>& condition,
                       std::chrono::steady_clock::duration bound = std::chrono::seconds(20)) {
  auto deadline = std::chrono::steady_clock::now() + bound;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace nubrel::radio::testing
