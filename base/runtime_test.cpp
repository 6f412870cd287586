#include "base/runtime.h"

#include "base/async_lock.h"
#include "base/testing/run_task.h"
#include "base/timeout.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace nubrel {
namespace {

using boost::asio::awaitable;

using testing::run_task;

TEST(Runtime, BlockingWorkRunsOffTheTaskThreadAndResumesTheTask) {
  Runtime runtime(2, 1);
  auto threads = run_task(runtime, [&]() -> awaitable<std::pair<std::thread::id, std::thread::id>> {
    auto task_thread = std::this_thread::get_id();
    auto work_thread = co_await run_blocking(runtime.blocking_executor(),
                                             [] { return std::this_thread::get_id(); });
    co_return std::pair{task_thread, work_thread};
  }());
  EXPECT_NE(threads.first, threads.second);
}

TEST(Runtime, BlockingWorkKeepsWhatItCaptured) {
  auto shared = std::make_shared<std::string>("captured");
  std::string text;
  {
    Runtime runtime(2, 1);
    text = run_task(runtime, [](auto blocking, auto held) -> awaitable<std::string> {
      auto work = [held] { return *held + " text"; };
      co_return co_await run_blocking(blocking, std::move(work));
    }(runtime.blocking_executor(), shared));
  }
  EXPECT_EQ(text, "captured text");
  // The task's frame may outlive the delivered value briefly; once the runtime is joined every
  // copy must be gone.
  EXPECT_EQ(shared.use_count(), 1);
}

TEST(Timeout, TheFirstToFinishWins) {
  Runtime runtime(2, 1);
  AsyncLock held;
  auto guard = held.try_lock();
  struct Outcome {
    std::optional<int> quick;
    std::optional<AsyncLock::Guard> stuck;
    bool void_quick;
    bool void_stuck;
  };
  auto outcome = run_task(runtime, [&]() -> awaitable<std::shared_ptr<Outcome>> {
    auto value = []() -> awaitable<int> { co_return 42; };
    auto nothing = []() -> awaitable<void> { co_return; };
    auto wait_for_lock = [&]() -> awaitable<void> { auto g = co_await held.lock(); };
    auto out = std::make_shared<Outcome>();
    out->quick = co_await with_timeout(std::chrono::hours(1), value());
    out->stuck = co_await with_timeout(std::chrono::milliseconds(1), held.lock());
    out->void_quick = co_await with_timeout(std::chrono::hours(1), nothing());
    out->void_stuck = co_await with_timeout(std::chrono::milliseconds(1), wait_for_lock());
    co_return out;
  }());
  EXPECT_EQ(outcome->quick, 42);
  EXPECT_FALSE(outcome->stuck);
  EXPECT_TRUE(outcome->void_quick);
  EXPECT_FALSE(outcome->void_stuck);
  guard->unlock();
  EXPECT_TRUE(held.try_lock()) << "a timed-out waiter kept the lock";
}

}  // namespace
}  // namespace nubrel
