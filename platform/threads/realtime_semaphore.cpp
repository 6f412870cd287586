#include "platform/threads/realtime_semaphore.h"

#include <semaphore.h>

#include <cerrno>
#include <ctime>

namespace nubrel::platform::threads {

// A POSIX semaphore: its post is one atomic step and a wake-up, which std::counting_semaphore of
// this library does not promise.
struct RealtimeSemaphore::Counter {
  Counter() { sem_init(&semaphore, 0, 0); }
  ~Counter() { sem_destroy(&semaphore); }
  sem_t semaphore;
};

RealtimeSemaphore::RealtimeSemaphore() : counter_(std::make_unique<Counter>()) {}

RealtimeSemaphore::~RealtimeSemaphore() = default;

void RealtimeSemaphore::release() { sem_post(&counter_->semaphore); }

void RealtimeSemaphore::acquire() {
  while (sem_wait(&counter_->semaphore) != 0) {
  }
}

bool RealtimeSemaphore::try_acquire_for(std::chrono::milliseconds limit) {
  timespec deadline{};
  clock_gettime(CLOCK_MONOTONIC, &deadline);
  const auto nanos = deadline.tv_nsec + std::chrono::nanoseconds(limit).count();
  deadline.tv_sec += nanos / 1'000'000'000;
  deadline.tv_nsec = nanos % 1'000'000'000;
  while (sem_clockwait(&counter_->semaphore, CLOCK_MONOTONIC, &deadline) != 0) {
    if (errno == ETIMEDOUT) return false;
  }
  return true;
}

}  // namespace nubrel::platform::threads
