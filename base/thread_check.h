// Debug builds stop at a call of a one-thread entry point ("main thread only") from another
// thread; release builds check nothing.
#pragma once

#include <cassert>
#include <thread>

namespace nubrel {

class ThreadCheck {
 public:
  // Owned by the thread that makes it.
  ThreadCheck() = default;

  void assert_owner() const { assert(std::this_thread::get_id() == owner_ && "called off its owner thread"); }
  bool is_owner() const { return std::this_thread::get_id() == owner_; }

 private:
  std::thread::id owner_ = std::this_thread::get_id();
};

}  // namespace nubrel
