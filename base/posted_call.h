// Post-and-reply: a task hands work to a thread that owns it (the shell's main thread) and is
// resumed with the answer, so no thread ever blocks waiting for another one's reply.
#pragma once

#include <boost/asio/append.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace nubrel {

// Sends a task to its owning thread, which runs it or, once it has stopped, destroys it unrun.
using PostToOwner = std::function<void(std::function<void()>)>;

namespace detail {

// Resumes the task exactly once: with the work's answer, or with `dropped` when the work is
// destroyed unrun.
template <class T, class Handler>
class PostedReply {
 public:
  PostedReply(Handler handler, T dropped)
      : handler_(std::move(handler)), dropped_(std::move(dropped)) {}
  PostedReply(const PostedReply&) = delete;
  PostedReply& operator=(const PostedReply&) = delete;
  ~PostedReply() {
    if (handler_) answer(std::move(dropped_));
  }

  void answer(T value) {
    boost::asio::post(boost::asio::append(std::move(*handler_), std::move(value)));
    handler_.reset();
  }

 private:
  std::optional<Handler> handler_;
  T dropped_;
};

// A class with a constructor, not a lambda (see run_blocking in base/runtime.h).
template <class T, class Work>
class StartPosted {
 public:
  StartPosted(PostToOwner post, Work work, T dropped)
      : post_(std::move(post)), work_(std::move(work)), dropped_(std::move(dropped)) {}

  template <class Handler>
  void operator()(Handler handler) {
    auto reply = std::make_shared<PostedReply<T, Handler>>(std::move(handler), std::move(dropped_));
    post_([reply, work = std::move(work_)]() mutable { reply->answer(work()); });
  }

 private:
  PostToOwner post_;
  Work work_;
  T dropped_;
};

}  // namespace detail

// Runs `work` where `post` sends it and resumes the awaiting task, on its own executor, with the
// work's answer; with `dropped` when the owner destroys the work unrun. The work must not throw.
template <class T, class Work>
boost::asio::awaitable<T> call_posted(PostToOwner post, Work work, T dropped) {
  return boost::asio::async_initiate<const boost::asio::use_awaitable_t<>, void(T)>(
      detail::StartPosted<T, Work>(std::move(post), std::move(work), std::move(dropped)),
      boost::asio::use_awaitable);
}

}  // namespace nubrel
