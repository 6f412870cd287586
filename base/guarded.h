// A value behind its own mutex, held only to copy, test or replace it, never across file,
// engine or service work.
#pragma once

#include <mutex>
#include <utility>

namespace nubrel {

template <class T>
class Guarded {
 public:
  explicit Guarded(T value = T{}) : value_(std::move(value)) {}
  Guarded(const Guarded&) = delete;
  Guarded& operator=(const Guarded&) = delete;

  T copy() const {
    std::lock_guard lock(mutex_);
    return value_;
  }

  void replace(T value) {
    std::lock_guard lock(mutex_);
    value_ = std::move(value);
  }

  // Runs a short section on the value under the lock and returns what it returns.
  template <class F>
  auto with(F&& section) {
    std::lock_guard lock(mutex_);
    return std::forward<F>(section)(value_);
  }

 private:
  mutable std::mutex mutex_;
  T value_;
};

}  // namespace nubrel
