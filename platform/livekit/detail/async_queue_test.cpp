#include "platform/livekit/detail/async_queue.h"

#include <thread>

#include <gtest/gtest.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>

#include "base/testing/run_task.h"

namespace nubrel::platform::livekit::detail {
namespace {

using namespace boost::asio::experimental::awaitable_operators;
using namespace std::chrono_literals;

using nubrel::testing::run_task;

TEST(AsyncQueue, HandsOutItemsInOrderThenTheEnd) {
  boost::asio::io_context io;
  AsyncQueue<int> queue(io.get_executor(), 8);
  queue.push(1);
  queue.push(2);
  queue.close();
  EXPECT_FALSE(queue.push(3));
  auto drain = [&]() -> Task<std::vector<std::string>> {
    std::vector<std::string> seen;
    for (;;) {
      auto item = co_await queue.next("ended");
      if (!item.ok()) {
        seen.push_back(item.error().text());
        co_return seen;
      }
      seen.push_back(std::to_string(*item));
    }
  };
  EXPECT_EQ(nubrel::testing::run_task(io, drain()), (std::vector<std::string>{"1", "2", "ended"}));
}

TEST(AsyncQueue, PollNeverWaitsAndSaysWhenTheQueueHasEnded) {
  boost::asio::io_context io;
  AsyncQueue<int> queue(io.get_executor(), 8);
  EXPECT_EQ(queue.poll("ended").value(), std::nullopt);
  queue.push(1);
  queue.close();
  EXPECT_EQ(queue.poll("ended").value(), 1) << "an item queued before the close is still handed out";
  auto ended = queue.poll("ended");
  ASSERT_FALSE(ended.ok());
  EXPECT_EQ(ended.error(), "ended");
}

TEST(AsyncQueue, DropsTheOldestItemAtItsLimit) {
  boost::asio::io_context io;
  AsyncQueue<int> queue(io.get_executor(), 2);
  for (int i = 1; i <= 4; ++i) queue.push(i);
  EXPECT_EQ(*nubrel::testing::run_task(io, queue.next("ended")), 3);
  EXPECT_EQ(*nubrel::testing::run_task(io, queue.next("ended")), 4);
}

TEST(AsyncQueue, AWaitLosesARaceAgainstATimerAndIsCancelled) {
  boost::asio::io_context io;
  AsyncQueue<int> queue(io.get_executor(), 2);
  auto race = [&]() -> Task<std::string> {
    boost::asio::steady_timer timer(co_await boost::asio::this_coro::executor, 20ms);
    auto winner = co_await (queue.next("ended") || timer.async_wait(boost::asio::use_awaitable_t<Executor>{}));
    co_return winner.index() == 1 ? "timer" : "queue";
  };
  EXPECT_EQ(nubrel::testing::run_task(io, race()), "timer");
  // The cancelled wait took nothing: a later item still reaches the next reader.
  queue.push(7);
  EXPECT_EQ(*nubrel::testing::run_task(io, queue.next("ended")), 7);
}

TEST(AsyncQueue, AnItemPushedFromAnotherThreadWakesTheReader) {
  boost::asio::io_context io;
  AsyncQueue<int> queue(io.get_executor(), 2);
  std::thread producer([&] {
    std::this_thread::sleep_for(10ms);
    queue.push(5);
  });
  EXPECT_EQ(*nubrel::testing::run_task(io, queue.next("ended")), 5);
  producer.join();
}

}  // namespace
}  // namespace nubrel::platform::livekit::detail
