#include "base/async_lock.h"

namespace nubrel {
namespace detail {

class LockState final : public WaitQueue {
 public:
  bool try_acquire() {
    std::lock_guard lock(mutex_);
    if (locked_) return false;
    locked_ = true;
    return true;
  }

  void acquire(Waiter waiter) {
    std::unique_lock lock(mutex_);
    if (!locked_) {
      locked_ = true;
      lock.unlock();
      std::move(waiter).complete();
      return;
    }
    push(std::move(waiter));
  }

  // The lock passes straight to the next waiter, so no newcomer can overtake the queue.
  void release() {
    std::unique_lock lock(mutex_);
    auto next = pop();
    if (!next) {
      locked_ = false;
      return;
    }
    lock.unlock();
    std::move(*next).complete();
  }

  void abandon_waiters() {
    std::unique_lock lock(mutex_);
    auto all = take_all();
    lock.unlock();
    for (auto& waiter : all) std::move(waiter).complete(boost::asio::error::operation_aborted);
  }

 private:
  bool locked_ = false;
};

}  // namespace detail

AsyncLock::Guard& AsyncLock::Guard::operator=(Guard&& other) noexcept {
  if (this != &other) {
    unlock();
    state_ = std::move(other.state_);
  }
  return *this;
}

void AsyncLock::Guard::unlock() {
  if (auto state = std::exchange(state_, nullptr)) state->release();
}

AsyncLock::AsyncLock() : state_(std::make_shared<detail::LockState>()) {}

AsyncLock::~AsyncLock() { state_->abandon_waiters(); }

boost::asio::awaitable<AsyncLock::Guard> AsyncLock::lock() {
  if (state_->try_acquire()) co_return Guard(state_);
  auto state = state_;
  co_await boost::asio::async_initiate<const boost::asio::use_awaitable_t<>,
                                       void(boost::system::error_code)>(
      // Only trivially destructible captures: g++ 12 may destroy a coroutine's copied
      // initiation twice.
      [raw = state.get()](auto handler) { raw->acquire(detail::Waiter::of(std::move(handler))); },
      boost::asio::use_awaitable);
  co_return Guard(std::move(state));
}

std::optional<AsyncLock::Guard> AsyncLock::try_lock() {
  if (!state_->try_acquire()) return std::nullopt;
  return Guard(state_);
}

}  // namespace nubrel
