// Runs one task and waits for its value, for tests.
#pragma once

#include <boost/asio/awaitable.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/strand.hpp>
#include <exception>
#include <future>
#include <optional>

#include "base/runtime.h"

namespace nubrel::testing {

template <class T>
boost::asio::awaitable<void> deliver(boost::asio::awaitable<T> task, std::promise<T>* result) {
  result->set_value(co_await std::move(task));
}

template <class T>
T run_task(Runtime& runtime, boost::asio::awaitable<T> task) {
  std::promise<T> result;
  runtime.spawn("test", deliver(std::move(task), &result));
  return result.get_future().get();
}

// Runs `task` on `io` until everything queued there is done and returns its value.
template <class T>
T run_task(boost::asio::io_context& io, boost::asio::awaitable<T> task) {
  std::optional<T> out;
  auto store = [&out, task = std::move(task)]() mutable -> boost::asio::awaitable<void> {
    out.emplace(co_await std::move(task));
  };
  boost::asio::co_spawn(io, store(), [](std::exception_ptr failure) {
    if (failure) std::rethrow_exception(failure);
  });
  io.run();
  io.restart();
  return std::move(*out);
}

// Runs `task` on a strand of `executor` (a thread pool's) and blocks until it is done. The strand
// matters: the awaitable operators' racing branches and their cancellation are not safe to run
// on two threads at once.
template <class T, class Executor>
T run_on_strand(Executor executor, boost::asio::awaitable<T> task) {
  std::promise<T> promise;
  auto future = promise.get_future();
  auto store = [&promise, task = std::move(task)]() mutable -> boost::asio::awaitable<void> {
    promise.set_value(co_await std::move(task));
  };
  boost::asio::co_spawn(boost::asio::make_strand(executor), store(), [&promise](std::exception_ptr failure) {
    if (failure) promise.set_exception(failure);
  });
  return future.get();
}

}  // namespace nubrel::testing
