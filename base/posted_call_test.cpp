#include "base/posted_call.h"

#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "base/runtime.h"
#include "base/testing/run_task.h"

namespace nubrel {
namespace {

using namespace std::chrono_literals;

PostToOwner post_to(boost::asio::io_context& owner) {
  return [&owner](std::function<void()> work) { boost::asio::post(owner, std::move(work)); };
}

TEST(PostedCall, TheCallerLeavesItsThreadFreeUntilTheOwnerAnswers) {
  Runtime runtime(1, 1);
  boost::asio::io_context owner;
  std::promise<std::thread::id> answered_on;
  runtime.spawn("caller",
                testing::deliver(call_posted(
                                     post_to(owner), [] { return std::this_thread::get_id(); },
                                     std::thread::id()),
                                 &answered_on));
  // The pool has one worker: a caller blocked on the owner would keep this from ever running.
  std::promise<void> second_task;
  runtime.spawn("second", [](std::promise<void>* ran) -> boost::asio::awaitable<void> {
    ran->set_value();
    co_return;
  }(&second_task));
  ASSERT_EQ(second_task.get_future().wait_for(10s), std::future_status::ready);

  auto answer = answered_on.get_future();
  owner.run();
  ASSERT_EQ(answer.wait_for(10s), std::future_status::ready);
  EXPECT_EQ(answer.get(), std::this_thread::get_id());
}

TEST(PostedCall, WorkTheOwnerDropsUnrunAnswersWithTheDroppedValue) {
  Runtime runtime(1, 1);
  bool ran = false;
  // An owner whose loop has ended destroys what is posted to it.
  const PostToOwner drops = [](std::function<void()>) {};
  const auto work = [&ran] { return ran = true, std::string("ran"); };
  auto outcome = testing::run_task(runtime, call_posted(drops, work, std::string("dropped")));
  EXPECT_EQ(outcome, "dropped");
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace nubrel
