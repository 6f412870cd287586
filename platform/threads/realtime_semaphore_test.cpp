#include "platform/threads/realtime_semaphore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace nubrel::platform::threads {
namespace {

using std::chrono_literals::operator""ms;

TEST(RealtimeSemaphore, EachReleaseLetsOneAcquireThrough) {
  RealtimeSemaphore semaphore;
  EXPECT_FALSE(semaphore.try_acquire_for(0ms));
  EXPECT_FALSE(semaphore.try_acquire_for(20ms));
  semaphore.release();
  semaphore.release();
  EXPECT_TRUE(semaphore.try_acquire_for(0ms));
  semaphore.acquire();
  EXPECT_FALSE(semaphore.try_acquire_for(0ms));
}

TEST(RealtimeSemaphore, AReleaseFromAnotherThreadWakesTheWaiter) {
  RealtimeSemaphore semaphore;
  std::atomic<int> woken{0};
  std::thread waiter([&] {
    semaphore.acquire();
    woken = 1;
    if (semaphore.try_acquire_for(std::chrono::hours(1))) woken = 2;
  });
  semaphore.release();
  semaphore.release();
  waiter.join();
  EXPECT_EQ(woken, 2);
}

}  // namespace
}  // namespace nubrel::platform::threads
