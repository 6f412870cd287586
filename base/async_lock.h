// Locks for tasks: waiters queue in arrival order and suspend instead of blocking a worker.
// A waiter cancelled before it got the lock never holds it; one cancelled after it was handed
// the lock releases it through its guard, so the lock is never lost.
#pragma once

#include "base/detail/wait_queue.h"

#include <boost/asio/async_result.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <memory>
#include <optional>
#include <utility>

namespace nubrel {

namespace detail {
class LockState;
}

// An asynchronous lock guarding no data.
class AsyncLock {
 public:
  class [[nodiscard]] Guard {
   public:
    Guard(Guard&& other) noexcept : state_(std::move(other.state_)) {}
    Guard& operator=(Guard&& other) noexcept;
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
    ~Guard() { unlock(); }
    void unlock();

   private:
    friend class AsyncLock;
    explicit Guard(std::shared_ptr<detail::LockState> state) : state_(std::move(state)) {}
    std::shared_ptr<detail::LockState> state_;
  };

  AsyncLock();
  ~AsyncLock();
  AsyncLock(const AsyncLock&) = delete;
  AsyncLock& operator=(const AsyncLock&) = delete;

  boost::asio::awaitable<Guard> lock();
  std::optional<Guard> try_lock();

 private:
  std::shared_ptr<detail::LockState> state_;
};

// An asynchronous lock around a value; the value is reached only through a held lock.
template <class T>
class AsyncMutex {
 public:
  class [[nodiscard]] Locked {
   public:
    T& operator*() { return *value_; }
    T* operator->() { return value_; }
    void unlock() { guard_.unlock(); }

   private:
    friend class AsyncMutex;
    Locked(AsyncLock::Guard guard, T* value) : guard_(std::move(guard)), value_(value) {}
    AsyncLock::Guard guard_;
    T* value_;
  };

  AsyncMutex() = default;
  explicit AsyncMutex(T value) : value_(std::move(value)) {}

  boost::asio::awaitable<Locked> lock() { co_return Locked(co_await lock_.lock(), &value_); }

  std::optional<Locked> try_lock() {
    auto guard = lock_.try_lock();
    if (!guard) return std::nullopt;
    return Locked(std::move(*guard), &value_);
  }

 private:
  AsyncLock lock_;
  T value_{};
};

}  // namespace nubrel
