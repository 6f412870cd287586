#include "platform/threads/realtime_semaphore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stop_token>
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

// The capture pump's stop: a stop callback releases the semaphore the thread waits on, and the
// woken thread ends at once, destroying its callback while the stopper may still be inside it.
TEST(RealtimeSemaphore, AStopThatReleasesItNeverHangsTheWaiterOrTheStopper) {
  for (int round = 0; round < 2000; ++round) {
    RealtimeSemaphore semaphore;
    std::jthread waiter([&](std::stop_token stop) {
      const std::stop_callback wake(stop, [&] { semaphore.release(); });
      semaphore.acquire();
    });
    waiter.request_stop();
  }
}

}  // namespace
}  // namespace nubrel::platform::threads
