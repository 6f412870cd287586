#include "base/async_lock.h"

#include "base/runtime.h"
#include "base/timeout.h"

#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <list>
#include <set>
#include <vector>

namespace nubrel {
namespace {

using boost::asio::awaitable;
using ::testing::ElementsAreArray;

// Waiters queue up behind a lock the test holds; some are cancelled before or after the lock is
// handed to them. Whatever happens, the lock ends up free.
struct CancelCase {
  const char* name;
  int waiters;
  std::set<int> cancelled_while_queued;
  std::set<int> cancelled_after_handoff;
  std::vector<int> expected_order;
};

TEST(AsyncLock, WaitersGetTheLockInArrivalOrderAndCancelledOnesNeverHoldIt) {
  const std::vector<CancelCase> cases = {
      {"no cancellation", 4, {}, {}, {0, 1, 2, 3}},
      {"first queued waiter cancelled", 3, {0}, {}, {1, 2}},
      {"middle waiters cancelled", 5, {1, 3}, {}, {0, 2, 4}},
      {"every waiter cancelled", 3, {0, 1, 2}, {}, {}},
      {"cancelled after the lock was handed over", 3, {}, {0}, {0, 1, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    boost::asio::io_context context;
    AsyncLock lock;
    std::vector<int> order;
    std::vector<int> aborted;
    std::list<boost::asio::cancellation_signal> signals;

    auto held = lock.try_lock();
    ASSERT_TRUE(held);
    for (int i = 0; i < c.waiters; ++i) {
      auto& signal = signals.emplace_back();
      boost::asio::co_spawn(
          context,
          [&, i]() -> awaitable<void> {
            auto guard = co_await lock.lock();
            order.push_back(i);
          },
          boost::asio::bind_cancellation_slot(signal.slot(), [&, i](std::exception_ptr failure) {
            if (failure) aborted.push_back(i);
          }));
    }
    context.poll();
    auto signal = signals.begin();
    for (int i = 0; i < c.waiters; ++i, ++signal) {
      if (c.cancelled_while_queued.contains(i)) signal->emit(boost::asio::cancellation_type::terminal);
    }
    context.poll();
    EXPECT_TRUE(order.empty());

    held->unlock();
    const bool queue_empty = c.cancelled_while_queued.size() == static_cast<std::size_t>(c.waiters);
    EXPECT_EQ(lock.try_lock().has_value(), queue_empty) << "a newcomer overtook the queue";
    signal = signals.begin();
    for (int i = 0; i < c.waiters; ++i, ++signal) {
      if (c.cancelled_after_handoff.contains(i)) signal->emit(boost::asio::cancellation_type::terminal);
    }
    context.run();

    EXPECT_THAT(order, ElementsAreArray(c.expected_order));
    EXPECT_EQ(aborted.size(), c.cancelled_while_queued.size());
    EXPECT_TRUE(lock.try_lock()) << "the lock was lost";
  }
}

TEST(AsyncLock, TimedOutWaiterLeavesTheQueueAndTheLockPassesOn) {
  boost::asio::io_context context;
  AsyncLock lock;
  auto held = lock.try_lock();
  std::vector<const char*> events;

  boost::asio::co_spawn(
      context,
      [&]() -> awaitable<void> {
        auto got = co_await with_timeout(std::chrono::milliseconds(1), lock.lock());
        events.push_back(got ? "impatient got the lock" : "impatient timed out");
        held->unlock();
        auto guard = co_await lock.lock();
        events.push_back("patient got the lock");
      },
      boost::asio::detached);
  context.run();

  EXPECT_THAT(events, ::testing::ElementsAre("impatient timed out", "patient got the lock"));
  EXPECT_TRUE(lock.try_lock());
}

TEST(AsyncLock, TasksOnEveryWorkerNeverHoldItTogether) {
  Runtime runtime(4, 1);
  AsyncLock lock;
  int inside = 0;
  int most_inside = 0;
  long total = 0;
  std::vector<std::future<void>> done;
  std::vector<std::promise<void>> finished(8);
  for (auto& promise : finished) {
    done.push_back(promise.get_future());
    runtime.spawn("worker", [](AsyncLock* lock, int* inside, int* most_inside, long* total,
                               std::promise<void>* finished) -> awaitable<void> {
      for (int i = 0; i < 200; ++i) {
        auto guard = co_await lock->lock();
        *most_inside = std::max(*most_inside, ++*inside);
        ++*total;
        co_await boost::asio::post(co_await boost::asio::this_coro::executor, boost::asio::use_awaitable);
        --*inside;
      }
      finished->set_value();
    }(&lock, &inside, &most_inside, &total, &promise));
  }
  for (auto& future : done) future.get();
  EXPECT_EQ(total, 8 * 200);
  EXPECT_EQ(most_inside, 1);
}

TEST(AsyncMutex, ValueIsReachedThroughTheHeldLock) {
  boost::asio::io_context context;
  AsyncMutex<std::vector<int>> numbers;
  for (int i = 0; i < 3; ++i) {
    boost::asio::co_spawn(
        context,
        [&, i]() -> awaitable<void> {
          auto locked = co_await numbers.lock();
          locked->push_back(i);
        },
        boost::asio::detached);
  }
  context.run();
  auto locked = numbers.try_lock();
  ASSERT_TRUE(locked);
  EXPECT_THAT(**locked, ::testing::ElementsAre(0, 1, 2));
  EXPECT_FALSE(numbers.try_lock());
}

}  // namespace
}  // namespace nubrel
