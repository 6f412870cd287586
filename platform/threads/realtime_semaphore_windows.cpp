#include "platform/threads/realtime_semaphore.h"

#include <windows.h>

#include <algorithm>
#include <climits>

namespace nubrel::platform::threads {

// A semaphore object of the kernel: its release is one system call that wakes a waiter and
// never waits itself.
struct RealtimeSemaphore::Counter {
  Counter() : semaphore(CreateSemaphoreW(nullptr, 0, LONG_MAX, nullptr)) {}
  ~Counter() { CloseHandle(semaphore); }
  HANDLE semaphore;
};

RealtimeSemaphore::RealtimeSemaphore() : counter_(std::make_unique<Counter>()) {}

RealtimeSemaphore::~RealtimeSemaphore() = default;

void RealtimeSemaphore::release() { ReleaseSemaphore(counter_->semaphore, 1, nullptr); }

void RealtimeSemaphore::acquire() { WaitForSingleObject(counter_->semaphore, INFINITE); }

bool RealtimeSemaphore::try_acquire_for(std::chrono::milliseconds limit) {
  // INFINITE is the largest count of milliseconds, and means no limit at all.
  const auto wait = std::clamp<std::chrono::milliseconds::rep>(limit.count(), 0, INFINITE - 1);
  return WaitForSingleObject(counter_->semaphore, static_cast<DWORD>(wait)) == WAIT_OBJECT_0;
}

}  // namespace nubrel::platform::threads
