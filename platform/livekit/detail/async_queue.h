// A queue that any thread may push into and one task awaits, with Asio cancellation.
#pragma once

#include <deque>
#include <mutex>
#include <optional>
#include <string>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/experimental/concurrent_channel.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "base/result.h"
#include "platform/livekit/room_client.h"

namespace nubrel::platform::livekit::detail {

template <class T>
class AsyncQueue {
 public:
  // At `limit` items the oldest is dropped, so a stalled reader never grows the queue.
  AsyncQueue(const Executor& executor, std::size_t limit) : wakeup_(executor, 1), limit_(limit) {}

  bool push(T item) {
    {
      std::lock_guard lock(mutex_);
      if (closed_) return false;
      if (items_.size() >= limit_) items_.pop_front();
      items_.push_back(std::move(item));
    }
    wakeup_.try_send(boost::system::error_code{});
    return true;
  }

  // Items already queued are still handed out; then `ended` is the answer.
  void close() {
    {
      std::lock_guard lock(mutex_);
      closed_ = true;
    }
    wakeup_.try_send(boost::system::error_code{});
  }

  // A waiting item, none while the queue is open and empty, else `ended`.
  Result<std::optional<T>> poll(std::string_view ended) {
    std::lock_guard lock(mutex_);
    if (!items_.empty()) {
      T item = std::move(items_.front());
      items_.pop_front();
      return std::optional<T>(std::move(item));
    }
    if (closed_) return error(ended);
    return std::optional<T>();
  }

  bool closed() const {
    std::lock_guard lock(mutex_);
    return closed_;
  }

  Task<Result<T>> next(std::string ended) {
    for (;;) {
      {
        std::lock_guard lock(mutex_);
        if (!items_.empty()) {
          T item = std::move(items_.front());
          items_.pop_front();
          co_return item;
        }
        if (closed_) co_return error(ended);
      }
      auto [failure] = co_await wakeup_.async_receive(
          boost::asio::as_tuple(boost::asio::use_awaitable_t<Executor>{}));
      if (failure) co_return error(errc::cancelled);
    }
  }

 private:
  boost::asio::experimental::concurrent_channel<Executor, void(boost::system::error_code)> wakeup_;
  mutable std::mutex mutex_;
  std::deque<T> items_;
  std::size_t limit_;
  bool closed_ = false;
};

}  // namespace nubrel::platform::livekit::detail
