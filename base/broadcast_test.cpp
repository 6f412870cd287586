#include "base/broadcast.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <gtest/gtest.h>

#include <future>
#include <thread>
#include <vector>

namespace nubrel {
namespace {

using Item = BroadcastItem<int>;

std::vector<Item> drain(BroadcastReceiver<int>& receiver) {
  std::vector<Item> seen;
  while (auto item = receiver.try_recv()) {
    seen.push_back(*item);
    if (std::holds_alternative<BroadcastClosed>(*item)) break;
  }
  return seen;
}

TEST(Broadcast, SlowReceiverIsToldHowManyItMissedThenGetsTheOldestKept) {
  struct Case {
    const char* name;
    int sent;
    std::vector<Item> expected;
  };
  const std::vector<Case> cases = {
      {"fewer than capacity", 3, {Item(0), Item(1), Item(2)}},
      {"exactly capacity", 4, {Item(0), Item(1), Item(2), Item(3)}},
      {"one over", 5, {BroadcastLagged{1}, Item(1), Item(2), Item(3), Item(4)}},
      {"far behind", 10, {BroadcastLagged{6}, Item(6), Item(7), Item(8), Item(9)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BroadcastSender<int> sender(4);
    auto receiver = sender.subscribe();
    for (int i = 0; i < c.sent; ++i) sender.send(i);
    EXPECT_EQ(drain(receiver), c.expected);
  }
}

TEST(Broadcast, ReceiversSeeOnlyLaterItemsAndCloseWithTheLastSender) {
  std::optional<BroadcastSender<int>> sender(std::in_place, 64);
  sender->send(1);
  auto receiver = sender->subscribe();
  sender->send(2);
  auto copy = std::make_optional(*sender);
  sender.reset();
  copy->send(3);
  EXPECT_EQ(drain(receiver), (std::vector<Item>{Item(2), Item(3)}));
  copy.reset();
  EXPECT_EQ(drain(receiver), (std::vector<Item>{BroadcastClosed{}}));
}

TEST(Broadcast, WaitingReceiverWakesForItemsSentFromAnotherThread) {
  boost::asio::io_context context;
  std::optional<BroadcastSender<int>> sender(std::in_place, 64);
  auto receiver = sender->subscribe();
  std::vector<Item> seen;
  boost::asio::co_spawn(
      context,
      [&]() -> boost::asio::awaitable<void> {
        for (;;) {
          auto item = co_await receiver.recv();
          seen.push_back(item);
          if (std::holds_alternative<BroadcastClosed>(item)) co_return;
        }
      },
      boost::asio::detached);
  context.poll();
  std::thread producer([&] {
    sender->send(7);
    sender->send(8);
    sender.reset();
  });
  auto work = boost::asio::make_work_guard(context);
  producer.join();
  work.reset();
  context.run();
  EXPECT_EQ(seen, (std::vector<Item>{Item(7), Item(8), BroadcastClosed{}}));
}

// A loop that owns nothing but the waiting receiver ends as soon as the close is handled; the
// closing thread must be done with that loop before it is destroyed.
TEST(Broadcast, CloseWakesAWaiterWhoseLoopEndsAndIsDestroyedAtOnce) {
  for (int round = 0; round < 200; ++round) {
    std::optional<BroadcastSender<int>> sender(std::in_place, 4);
    auto receiver = sender->subscribe();
    std::promise<void> waiting;
    bool closed = false;
    std::thread owner([&] {
      boost::asio::io_context loop;
      boost::asio::co_spawn(
          loop,
          [&]() -> boost::asio::awaitable<void> {
            waiting.set_value();
            closed = std::holds_alternative<BroadcastClosed>(co_await receiver.recv());
          },
          boost::asio::detached);
      loop.run();
    });
    waiting.get_future().wait();
    sender.reset();
    owner.join();
    ASSERT_TRUE(closed) << "round " << round;
  }
}

}  // namespace
}  // namespace nubrel
