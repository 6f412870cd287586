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

// Runs `work` on the blocking pool and resumes the awaiting task with its result. The work
// reports failure as a value; it must not throw.
template <class Work>
auto run_blocking(boost::asio::any_io_executor blocking, Work work)
    -> boost::asio::awaitable<std::invoke_result_t<Work&>> {
  using R = std::invoke_result_t<Work&>;
  using Signature = std::conditional_t<std::is_void_v<R>, void(), void(R)>;
  co_return co_await boost::asio::async_initiate<const boost::asio::use_awaitable_t<>, Signature>(
      [&blocking, &work](auto handler) {
        boost::asio::post(blocking, [work = std::move(work), handler = std::move(handler)]() mutable {
          if constexpr (std::is_void_v<R>) {
            work();
            boost::asio::post(std::move(handler));
          } else {
            boost::asio::post(boost::asio::append(std::move(handler), work()));
          }
        });
      },
      boost::asio::use_awaitable);
}

}  // namespace nubrel
