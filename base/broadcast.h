// A fixed-capacity broadcast channel. Every receiver sees every item sent after it subscribed;
// one that falls more than `capacity` items behind is told once how many it missed and then
// continues with the oldest item still held. Sending never waits, from any thread or task.
#pragma once

#include "base/detail/wait_queue.h"

#include <boost/asio/async_result.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <variant>

namespace nubrel {

struct BroadcastLagged {
  std::uint64_t missed;
  friend bool operator==(const BroadcastLagged&, const BroadcastLagged&) = default;
};

// Every sender is gone and the receiver has seen every item.
struct BroadcastClosed {
  friend bool operator==(const BroadcastClosed&, const BroadcastClosed&) = default;
};

template <class T>
using BroadcastItem = std::variant<T, BroadcastLagged, BroadcastClosed>;

namespace detail {

template <class T>
class BroadcastState final : public WaitQueue {
 public:
  explicit BroadcastState(std::size_t capacity) : capacity_(capacity) { assert(capacity > 0); }

  void send(T item) {
    std::unique_lock lock(mutex_);
    if (items_.size() == capacity_) {
      items_.pop_front();
      ++first_seq_;
    }
    items_.push_back(std::move(item));
    wake(lock);
  }

  std::uint64_t end_seq() {
    std::lock_guard lock(mutex_);
    return first_seq_ + items_.size();
  }

  std::optional<BroadcastItem<T>> take(std::uint64_t& next) {
    std::lock_guard lock(mutex_);
    return take_locked(next);
  }

  // Completes the handler at once with the item when one is ready, else when one may be.
  void wait(std::uint64_t& next, std::optional<BroadcastItem<T>>& out, Waiter waiter) {
    std::unique_lock lock(mutex_);
    out = take_locked(next);
    if (out) {
      lock.unlock();
      std::move(waiter).complete();
      return;
    }
    push(std::move(waiter));
  }

  void add_sender() {
    std::lock_guard lock(mutex_);
    ++senders_;
  }

  void drop_sender() {
    std::unique_lock lock(mutex_);
    if (--senders_ > 0) return;
    closed_ = true;
    wake(lock);
  }

 private:
  std::optional<BroadcastItem<T>> take_locked(std::uint64_t& next) {
    if (next < first_seq_) {
      const std::uint64_t missed = first_seq_ - next;
      next = first_seq_;
      return BroadcastItem<T>(BroadcastLagged{missed});
    }
    if (next < first_seq_ + items_.size()) {
      return BroadcastItem<T>(std::in_place_index<0>, items_[next++ - first_seq_]);
    }
    if (closed_) return BroadcastItem<T>(BroadcastClosed{});
    return std::nullopt;
  }

  void wake(std::unique_lock<std::mutex>& lock) {
    auto waiters = take_all();
    lock.unlock();
    for (auto& waiter : waiters) std::move(waiter).complete();
  }

  const std::size_t capacity_;
  std::deque<T> items_;
  std::uint64_t first_seq_ = 0;
  std::size_t senders_ = 1;
  bool closed_ = false;
};

}  // namespace detail

template <class T>
class BroadcastReceiver {
 public:
  BroadcastReceiver(BroadcastReceiver&&) noexcept = default;
  BroadcastReceiver& operator=(BroadcastReceiver&&) noexcept = default;

  // The next item, a lag notice or the close; suspends while there is none yet.
  boost::asio::awaitable<BroadcastItem<T>> recv() {
    for (;;) {
      std::optional<BroadcastItem<T>> item = state_->take(next_);
      if (item) co_return std::move(*item);
      co_await boost::asio::async_initiate<const boost::asio::use_awaitable_t<>,
                                           void(boost::system::error_code)>(
          [this, &item](auto handler) { state_->wait(next_, item, detail::Waiter::of(std::move(handler))); },
          boost::asio::use_awaitable);
      if (item) co_return std::move(*item);
    }
  }

  // Nothing when no item is ready and the channel is still open.
  std::optional<BroadcastItem<T>> try_recv() { return state_->take(next_); }

 private:
  template <class>
  friend class BroadcastSender;
  explicit BroadcastReceiver(std::shared_ptr<detail::BroadcastState<T>> state)
      : state_(std::move(state)), next_(state_->end_seq()) {}

  std::shared_ptr<detail::BroadcastState<T>> state_;
  std::uint64_t next_;
};

// The sending side; copies share the channel, which closes when the last copy is gone.
template <class T>
class BroadcastSender {
 public:
  explicit BroadcastSender(std::size_t capacity)
      : state_(std::make_shared<detail::BroadcastState<T>>(capacity)) {}
  BroadcastSender(const BroadcastSender& other) : state_(other.state_) { state_->add_sender(); }
  BroadcastSender(BroadcastSender&& other) noexcept = default;
  BroadcastSender& operator=(BroadcastSender other) noexcept {
    std::swap(state_, other.state_);
    return *this;
  }
  ~BroadcastSender() {
    if (state_) state_->drop_sender();
  }

  // Having no receiver is not an error; the oldest item makes room when the channel is full.
  void send(T item) { state_->send(std::move(item)); }

  BroadcastReceiver<T> subscribe() { return BroadcastReceiver<T>(state_); }

 private:
  std::shared_ptr<detail::BroadcastState<T>> state_;
};

}  // namespace nubrel
