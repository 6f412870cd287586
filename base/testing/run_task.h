// Runs one task on a runtime and waits for its value, for tests.
#pragma once

#include <boost/asio/awaitable.hpp>
#include <future>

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

}  // namespace nubrel::testing
