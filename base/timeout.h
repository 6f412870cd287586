// Bounds an awaitable by racing it against a timer; the loser is cancelled and awaited.
#pragma once

#include <boost/asio/awaitable.hpp>
#include <boost/asio/experimental/awaitable_operators.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <chrono>
#include <optional>

namespace nubrel {

namespace detail {
inline boost::asio::awaitable<void> sleep_until(std::chrono::steady_clock::time_point deadline) {
  boost::asio::steady_timer timer(co_await boost::asio::this_coro::executor, deadline);
  co_await timer.async_wait(boost::asio::use_awaitable);
}
}  // namespace detail

// The operation's value, or nothing when the deadline came first.
template <class T>
boost::asio::awaitable<std::optional<T>> with_deadline(
    std::chrono::steady_clock::time_point deadline, boost::asio::awaitable<T> operation) {
  using namespace boost::asio::experimental::awaitable_operators;
  auto winner = co_await (std::move(operation) || detail::sleep_until(deadline));
  if (winner.index() != 0) co_return std::nullopt;
  co_return std::move(std::get<0>(winner));
}

// True when the operation finished before the deadline.
inline boost::asio::awaitable<bool> with_deadline(std::chrono::steady_clock::time_point deadline,
                                                  boost::asio::awaitable<void> operation) {
  using namespace boost::asio::experimental::awaitable_operators;
  auto winner = co_await (std::move(operation) || detail::sleep_until(deadline));
  co_return winner.index() == 0;
}

template <class T>
auto with_timeout(std::chrono::steady_clock::duration limit, boost::asio::awaitable<T> operation) {
  return with_deadline(std::chrono::steady_clock::now() + limit, std::move(operation));
}

// Suspends the task for the duration; cancelling the task ends the sleep.
inline boost::asio::awaitable<void> sleep_for(std::chrono::steady_clock::duration duration) {
  return detail::sleep_until(std::chrono::steady_clock::now() + duration);
}

}  // namespace nubrel
