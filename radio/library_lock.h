// The one lock behind every change of the library file, held from the load to the save. An
// operation that ends by an exception while holding it breaks it for the rest of the process:
// the change it was making is in an unknown state, and no later change should build on it.
#pragma once

#include <atomic>
#include <exception>
#include <mutex>
#include <utility>

#include "base/result.h"
#include "base/error_codes.h"

namespace nubrel::radio {

class LibraryLock {
 public:
  class [[nodiscard]] Guard {
   public:
    Guard(Guard&& other) noexcept
        : lock_(std::exchange(other.lock_, nullptr)), exceptions_(other.exceptions_) {}
    Guard& operator=(Guard&&) = delete;
    Guard(const Guard&) = delete;
    ~Guard() {
      if (lock_ == nullptr) return;
      if (std::uncaught_exceptions() > exceptions_) lock_->broken_ = true;
      lock_->mutex_.unlock();
    }

   private:
    friend class LibraryLock;
    explicit Guard(LibraryLock* lock) : lock_(lock), exceptions_(std::uncaught_exceptions()) {}
    LibraryLock* lock_;
    int exceptions_;
  };

  // Blocks until the lock is free. Fails with errc::radio_library_unavailable, at once, once it is broken.
  Result<Guard> lock() {
    mutex_.lock();
    if (broken_) {
      mutex_.unlock();
      return error(errc::radio_library_unavailable);
    }
    return Guard(this);
  }

 private:
  std::mutex mutex_;
  std::atomic<bool> broken_{false};
};

// Runs `body(guard)` under the lock. An exception from the body breaks the lock and comes back
// as errc::radio_library_unavailable instead of reaching the caller.
template <class Body>
auto with_library_lock(LibraryLock& lock, Body&& body)
    -> decltype(body(std::declval<const LibraryLock::Guard&>())) {
  try {
    NUBREL_TRY(auto guard, lock.lock());
    return body(static_cast<const LibraryLock::Guard&>(guard));
  } catch (...) {
    return error(errc::radio_library_unavailable);
  }
}

}  // namespace nubrel::radio
