// The suspended operations of one async primitive, in arrival order. A waiter that is cancelled
// leaves the queue and completes with operation_aborted; one already woken is left alone.
#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/associated_cancellation_slot.hpp>
#include <boost/asio/associated_executor.hpp>
#include <boost/asio/execution/outstanding_work.hpp>
#include <boost/asio/prefer.hpp>
#include <boost/asio/post.hpp>
#include <boost/system/error_code.hpp>

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace nubrel::detail {

// A suspended operation; completing it resumes it on its own executor, never inline.
class Waiter {
 public:
  template <class Handler>
  static Waiter of(Handler handler) {
    return Waiter(std::make_unique<Holder<Handler>>(std::move(handler)));
  }

  void complete(boost::system::error_code ec = {}) && { std::exchange(held_, nullptr)->complete(ec); }
  boost::asio::cancellation_slot cancellation_slot() const { return held_->slot(); }

 private:
  struct Base {
    virtual ~Base() = default;
    virtual void complete(boost::system::error_code ec) = 0;
    virtual boost::asio::cancellation_slot slot() const = 0;
  };

  template <class Handler>
  struct Holder final : Base {
    explicit Holder(Handler h) : handler(std::move(h)) {}
    void complete(boost::system::error_code ec) override {
      // Counted as work until post returns: otherwise the loop can run the handler, run out of
      // work and be destroyed while post is still waking it.
      const auto executor = boost::asio::prefer(boost::asio::get_associated_executor(handler),
                                                boost::asio::execution::outstanding_work.tracked);
      boost::asio::post(executor, [h = std::move(handler), ec]() mutable { std::move(h)(ec); });
    }
    boost::asio::cancellation_slot slot() const override {
      return boost::asio::get_associated_cancellation_slot(handler);
    }
    Handler handler;
  };

  explicit Waiter(std::unique_ptr<Base> held) : held_(std::move(held)) {}
  std::unique_ptr<Base> held_;
};

class WaitQueue : public std::enable_shared_from_this<WaitQueue> {
 public:
  virtual ~WaitQueue() = default;

 protected:
  // Every member below is called with mutex_ held.
  void push(Waiter waiter) {
    const std::uint64_t id = next_id_++;
    auto slot = waiter.cancellation_slot();
    if (slot.is_connected()) {
      slot.assign([weak = weak_from_this(), id](boost::asio::cancellation_type) {
        if (auto self = weak.lock()) self->cancel(id);
      });
    }
    queue_.push_back({id, std::move(waiter)});
  }

  std::optional<Waiter> pop() {
    if (queue_.empty()) return std::nullopt;
    std::optional<Waiter> waiter(std::move(queue_.front().waiter));
    queue_.pop_front();
    return waiter;
  }

  std::vector<Waiter> take_all() {
    std::vector<Waiter> all;
    all.reserve(queue_.size());
    for (auto& entry : queue_) all.push_back(std::move(entry.waiter));
    queue_.clear();
    return all;
  }

  std::mutex mutex_;

 private:
  struct Entry {
    std::uint64_t id;
    Waiter waiter;
  };

  void cancel(std::uint64_t id) {
    std::optional<Waiter> cancelled;
    {
      std::lock_guard lock(mutex_);
      for (auto it = queue_.begin(); it != queue_.end(); ++it) {
        if (it->id == id) {
          cancelled.emplace(std::move(it->waiter));
          queue_.erase(it);
          break;
        }
      }
    }
    if (cancelled) std::move(*cancelled).complete(boost::asio::error::operation_aborted);
  }

  std::list<Entry> queue_;
  std::uint64_t next_id_ = 0;
};

}  // namespace nubrel::detail
