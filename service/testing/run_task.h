// Runs one task on a runtime and waits for its value, for tests.
#pragma once

#include <boost/asio/co_spawn.hpp>

#include <exception>
#include <future>

#include "base/runtime.h"

namespace nubrel::testing {

template <class T>
T run_task(Runtime& runtime, boost::asio::awaitable<T> task) {
  std::promise<T> promise;
  auto future = promise.get_future();
  auto body = [](boost::asio::awaitable<T> task, std::promise<T>& promise) -> boost::asio::awaitable<void> {
    if constexpr (std::is_void_v<T>) {
      co_await std::move(task);
      promise.set_value();
    } else {
      promise.set_value(co_await std::move(task));
    }
  };
  boost::asio::co_spawn(runtime.task_executor(), body(std::move(task), promise),
                        [&promise](std::exception_ptr failure) {
                          if (failure) promise.set_exception(failure);
                        });
  return future.get();
}

}  // namespace nubrel::testing
