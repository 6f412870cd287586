// A bounded broadcast: every receiver sees each item sent after it subscribed; a receiver that
// falls more than `capacity` items behind loses the oldest and is told how many. Sending never
// blocks. Stands in until the runtime's own broadcast channel is available.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>

namespace nubrel::audio_engine {

template <class T>
class Broadcast {
  struct State {
    explicit State(std::size_t capacity) : capacity(capacity) {}
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t capacity;
    std::deque<T> items;
    std::uint64_t first = 0;  // sequence number of items.front()
    bool closed = false;
  };

 public:
  struct Received {
    std::optional<T> item;     // absent when nothing is waiting
    std::uint64_t missed = 0;  // items lost before this one
  };

  class Receiver {
   public:
    Received try_receive() {
      std::lock_guard lock(state_->mutex);
      return take();
    }
    // Waits at most `limit` for an item; absent item on time-out or close.
    Received receive_for(std::chrono::milliseconds limit) {
      std::unique_lock lock(state_->mutex);
      state_->changed.wait_for(lock, limit, [&] { return state_->closed || next_ < end(); });
      return take();
    }
    bool closed() const {
      std::lock_guard lock(state_->mutex);
      return state_->closed && next_ >= end();
    }

   private:
    friend class Broadcast;
    Receiver(std::shared_ptr<State> state, std::uint64_t next) : state_(std::move(state)), next_(next) {}
    std::uint64_t end() const { return state_->first + state_->items.size(); }
    Received take() {
      Received received;
      if (next_ < state_->first) {
        received.missed = state_->first - next_;
        next_ = state_->first;
      }
      if (next_ < end()) received.item = state_->items[next_++ - state_->first];
      return received;
    }

    std::shared_ptr<State> state_;
    std::uint64_t next_;
  };

  explicit Broadcast(std::size_t capacity) : state_(std::make_shared<State>(capacity)) {}
  ~Broadcast() {
    {
      std::lock_guard lock(state_->mutex);
      state_->closed = true;
    }
    state_->changed.notify_all();
  }
  Broadcast(const Broadcast&) = delete;
  Broadcast& operator=(const Broadcast&) = delete;

  void send(T item) {
    {
      std::lock_guard lock(state_->mutex);
      state_->items.push_back(std::move(item));
      if (state_->items.size() > state_->capacity) {
        state_->items.pop_front();
        ++state_->first;
      }
    }
    state_->changed.notify_all();
  }

  Receiver subscribe() {
    std::lock_guard lock(state_->mutex);
    return Receiver(state_, state_->first + state_->items.size());
  }

 private:
  std::shared_ptr<State> state_;
};

}  // namespace nubrel::audio_engine
