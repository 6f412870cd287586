// A spawned task that any thread may cancel or ask whether it has ended. The task runs on a
// strand of its own, and the cancellation is handed to that strand, since a cancellation signal
// must not be emitted while the task's own steps run.
#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/as_tuple.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/experimental/concurrent_channel.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <atomic>
#include <exception>
#include <memory>

namespace nubrel {

class TaskHandle {
 public:
  // The task ends by returning, by an exception (dropped) or by its cancellation.
  static TaskHandle spawn(const boost::asio::any_io_executor& executor, boost::asio::awaitable<void> task) {
    auto state = std::make_shared<State>(boost::asio::make_strand(executor));
    boost::asio::co_spawn(state->strand, std::move(task),
                          boost::asio::bind_cancellation_slot(state->signal.slot(), [state](std::exception_ptr) {
                            state->ended = true;
                            state->ended_signal.close();
                          }));
    return TaskHandle(std::move(state));
  }

  bool ended() const { return state_->ended.load(); }

  // Completes once the task has ended: true then, false when this wait was cancelled first.
  // Giving up the wait leaves the task running.
  boost::asio::awaitable<bool> finished() const {
    const auto state = state_;
    if (state->ended.load()) co_return true;
    auto [failure] = co_await state->ended_signal.async_receive(boost::asio::as_tuple(boost::asio::use_awaitable));
    co_return failure == boost::asio::experimental::error::channel_closed;
  }

  // Takes effect when the task next suspends; every later wait of the task fails, so it unwinds.
  void cancel() const {
    boost::asio::post(state_->strand,
                      [state = state_] { state->signal.emit(boost::asio::cancellation_type::terminal); });
  }

 private:
  struct State {
    explicit State(boost::asio::strand<boost::asio::any_io_executor> executor)
        : strand(std::move(executor)), ended_signal(strand) {}
    boost::asio::strand<boost::asio::any_io_executor> strand;
    boost::asio::cancellation_signal signal;
    std::atomic<bool> ended{false};
    // Closed as the task ends, which completes every wait for it.
    boost::asio::experimental::concurrent_channel<void(boost::system::error_code)> ended_signal;
  };

  explicit TaskHandle(std::shared_ptr<State> state) : state_(std::move(state)) {}

  std::shared_ptr<State> state_;
};

}  // namespace nubrel
