// A counting semaphore that a real-time callback may release: releasing never locks, allocates
// or waits, and it wakes a thread waiting to acquire.
#pragma once

#include <chrono>
#include <memory>

namespace nubrel::platform::threads {

class RealtimeSemaphore {
 public:
  // Starts at zero.
  RealtimeSemaphore();
  ~RealtimeSemaphore();
  RealtimeSemaphore(const RealtimeSemaphore&) = delete;
  RealtimeSemaphore& operator=(const RealtimeSemaphore&) = delete;

  // Real-time safe.
  void release();
  // Takes one count, waiting for it as long as it takes.
  void acquire();
  // Takes one count, waiting at most `limit` for it; false when none came.
  bool try_acquire_for(std::chrono::milliseconds limit);

 private:
  struct Counter;
  std::unique_ptr<Counter> counter_;
};

}  // namespace nubrel::platform::threads
