// A request for work that one task serves: every request made before the task next takes one
// collapses into one, so however many come while the work runs, it runs once more after.
// Requests come from any thread or task and never wait.
#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/experimental/concurrent_channel.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <mutex>

namespace nubrel {

class CoalescedRequest {
 public:
  explicit CoalescedRequest(const boost::asio::any_io_executor& executor) : wakeup_(executor, 1) {}

  void request() {
    {
      std::lock_guard lock(mutex_);
      if (pending_) return;
      pending_ = true;
    }
    // Only a doorbell: Boost 1.81's channel refuses it after a cancelled wait, and the flag holds.
    (void)wakeup_.try_send(boost::system::error_code{});
  }

  // Until a request is pending, then takes it; false when the wait was cancelled.
  boost::asio::awaitable<bool> next() {
    for (;;) {
      {
        std::lock_guard lock(mutex_);
        if (pending_) {
          pending_ = false;
          co_return true;
        }
      }
      auto [failure] = co_await wakeup_.async_receive(boost::asio::as_tuple(boost::asio::use_awaitable));
      if (failure) co_return false;
    }
  }

 private:
  boost::asio::experimental::concurrent_channel<void(boost::system::error_code)> wakeup_;
  std::mutex mutex_;
  bool pending_ = false;
};

}  // namespace nubrel
