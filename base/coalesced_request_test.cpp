#include "base/coalesced_request.h"

#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>

#include "base/testing/run_task.h"
#include "base/timeout.h"

namespace nubrel {
namespace {

using namespace std::chrono_literals;

// How many requests the server takes within `limit`.
boost::asio::awaitable<int> taken_within(CoalescedRequest& requests, std::chrono::milliseconds limit) {
  int taken = 0;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    auto next = co_await with_deadline(deadline, requests.next());
    if (!next || !*next) co_return taken;
    ++taken;
  }
}

TEST(CoalescedRequest, RequestsBeforeTheNextTakeAreOne) {
  boost::asio::io_context io;
  CoalescedRequest requests(io.get_executor());
  EXPECT_EQ(testing::run_task(io, taken_within(requests, 20ms)), 0);
  for (int i = 0; i < 300; ++i) requests.request();
  EXPECT_EQ(testing::run_task(io, taken_within(requests, 20ms)), 1) << "after a wait given up";
  requests.request();
  EXPECT_EQ(testing::run_task(io, taken_within(requests, 20ms)), 1) << "a request after the take is a new one";
}

}  // namespace
}  // namespace nubrel
