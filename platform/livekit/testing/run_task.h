#pragma once

#include <exception>
#include <future>
#include <optional>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/strand.hpp>

#include "platform/livekit/room_client.h"

namespace nubrel::livekit::testing {

// Runs `task` on `io` until everything queued there is done and returns its value.
template <class T>
T run_task(boost::asio::io_context& io, Task<T> task) {
  std::optional<T> out;
  auto store = [&out, task = std::move(task)]() mutable -> Task<void> { out.emplace(co_await std::move(task)); };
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
template <class T>
T run_blocking(Executor executor, Task<T> task) {
  std::promise<T> promise;
  auto future = promise.get_future();
  auto store = [&promise, task = std::move(task)]() mutable -> Task<void> {
    promise.set_value(co_await std::move(task));
  };
  boost::asio::co_spawn(boost::asio::make_strand(executor), store(), [&promise](std::exception_ptr failure) {
    if (failure) promise.set_exception(failure);
  });
  return future.get();
}

}  // namespace nubrel::livekit::testing
