#include "radio/media/transfer_locks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>

#include "base/runtime.h"
#include "base/testing/run_task.h"

namespace nubrel::radio::media {
namespace {

TEST(TransferLocks, OneTransferWaitsForItsHolderWhileOthersGoOn) {
  // Outlives the runtime, whose threads may still be letting go of a lock.
  TransferLocks locks;
  Runtime runtime(2, 1);
  const Uuid first = random_uuid();
  const Uuid other = random_uuid();
  auto held = std::make_shared<std::optional<TransferLocks::Held>>(
      nubrel::testing::run_task(runtime, locks.lock(first)));

  std::atomic<bool> second_got_it = false;
  std::promise<void> done;
  auto wait_for_first = [&]() -> boost::asio::awaitable<void> {
    {
      auto again = co_await locks.lock(first);
      second_got_it = true;
    }
    // Only once the lock is given back: the test may end on this signal.
    done.set_value();
  };
  runtime.spawn("waiter", wait_for_first());
  auto unrelated = nubrel::testing::run_task(runtime, locks.lock(other));
  EXPECT_FALSE(second_got_it) << "the same transfer waits";
  held->reset();
  EXPECT_EQ(done.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
  EXPECT_TRUE(second_got_it);
}

}  // namespace
}  // namespace nubrel::radio::media
