// The asynchronous runtime: one worker per processor for tasks, and a separate pool for work
// that blocks (files, dialogs, device requests) so that it never stalls a task worker.
#pragma once

#include <boost/asio/append.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <cstddef>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace nubrel {

class Runtime {
 public:
  using Executor = boost::asio::any_io_executor;

  // Zero workers means one per processor.
  explicit Runtime(std::size_t workers = 0, std::size_t blocking_threads = 0);
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // A fresh strand of the task pool: one task's steps never run at the same time.
  Executor task_executor();
  Executor blocking_executor() { return blocking_.get_executor(); }

  // Starts a task that runs on its own; an escaping exception is reported to standard error.
  template <class T>
  void spawn(std::string name, boost::asio::awaitable<T> task) {
    boost::asio::co_spawn(task_executor(), std::move(task),
                          [name = std::move(name)](std::exception_ptr failure, auto&&...) {
                            if (failure) report(name, failure);
                          });
  }

  // Stops both pools and joins their threads; work not yet run is abandoned.
  void stop();

 private:
  static void report(std::string_view name, std::exception_ptr failure);

  boost::asio::thread_pool tasks_;
  boost::asio::thread_pool blocking_;
};

namespace detail {

// A class with a constructor, not a lambda or an aggregate (see run_blocking).
template <class Work>
class StartBlocking {
 public:
  StartBlocking(boost::asio::any_io_executor executor, Work job)
      : blocking(std::move(executor)), work(std::move(job)) {}

  template <class Handler>
  void operator()(Handler handler) {
    boost::asio::post(blocking, [work = std::move(work), handler = std::move(handler)]() mutable {
      if constexpr (std::is_void_v<std::invoke_result_t<Work&>>) {
        work();
        boost::asio::post(std::move(handler));
      } else {
        boost::asio::post(boost::asio::append(std::move(handler), work()));
      }
    });
  }

 private:
  boost::asio::any_io_executor blocking;
  Work work;
};

}  // namespace detail

// Runs `work` on the blocking pool and resumes the awaiting task with its result. The work
// reports failure as a value; it must not throw.
//
// g++ 12 destroys a lambda or aggregate temporary twice when it lives across a co_await, so a
// lambda that captures anything with a destructor is named first:
//   auto work = [session] { return store(session); };
//   auto stored = co_await run_blocking(blocking, std::move(work));
template <class Work>
boost::asio::awaitable<std::invoke_result_t<Work&>> run_blocking(boost::asio::any_io_executor blocking,
                                                                 Work work) {
  using R = std::invoke_result_t<Work&>;
  using Signature = std::conditional_t<std::is_void_v<R>, void(), void(R)>;
  return boost::asio::async_initiate<const boost::asio::use_awaitable_t<>, Signature>(
      detail::StartBlocking<Work>(std::move(blocking), std::move(work)), boost::asio::use_awaitable);
}

}  // namespace nubrel
