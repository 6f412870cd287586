// A fixed-capacity ring of mono samples from one producer to one reader on another thread; its
// storage is allocated once, when it is made. Every sample is stored twice, `capacity` apart, so
// the buffered samples are always one contiguous run. Positions only grow; a position's slot is
// the position modulo the capacity.
//
// The reader reads inside a pass (ReaderPasses) and only what its window holds; the producer
// writes only slots no window can hold. To discard the oldest samples while the ring is full, the
// producer moves the front itself and then waits out the pass in progress, which may still read
// the slots it is about to reuse. The reader never waits.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <thread>

namespace nubrel::audio_engine {

// The reader's passes over its rings: the count is odd while a pass is in progress.
class ReaderPasses {
 public:
  void begin() {
    count_.fetch_add(1, std::memory_order_seq_cst);
    // Pairs with the fence in wait_out_current: either the producer sees this pass, or this pass
    // sees the front the producer has moved.
    std::atomic_thread_fence(std::memory_order_seq_cst);
  }
  void end() { count_.fetch_add(1, std::memory_order_release); }

  // Producer: returns once no pass that began before the call is still in progress.
  void wait_out_current() const {
    std::atomic_thread_fence(std::memory_order_seq_cst);
    std::uint64_t seen = count_.load(std::memory_order_acquire);
    if (seen % 2 == 0) return;
    while (count_.load(std::memory_order_acquire) == seen) std::this_thread::yield();
  }

 private:
  std::atomic<std::uint64_t> count_{0};
};

class SampleRing {
 public:
  // The buffered samples at one moment: size() of them from data(), oldest first.
  class Window {
   public:
    const float* data() const { return data_; }
    std::size_t size() const { return size_; }

   private:
    friend SampleRing;
    Window(const float* data, std::size_t head, std::size_t size) : data_(data), head_(head), size_(size) {}
    const float* data_;
    std::size_t head_;
    std::size_t size_;
  };

  explicit SampleRing(std::size_t capacity)
      : samples_(std::make_unique_for_overwrite<float[]>(2 * capacity)), capacity_(capacity) {}

  std::size_t capacity() const { return capacity_; }
  std::size_t size() const { return window().size(); }
  float operator[](std::size_t index) const { return window().data()[index]; }

  // Producer: appends 16-bit samples as value / 32768. When they do not fit, the oldest samples
  // make room, the buffered ones first. Returns how many samples were lost that way.
  std::size_t append(std::span<const std::int16_t> samples, const ReaderPasses& passes) {
    std::size_t skipped = samples.size() > capacity_ ? samples.size() - capacity_ : 0;
    samples = samples.subspan(skipped);
    std::size_t tail = tail_.load(std::memory_order_relaxed);
    std::size_t head = head_.load(std::memory_order_acquire);
    std::size_t discarded = 0;
    // A failed exchange means the reader consumed meanwhile, which may have made room.
    while (tail - head + samples.size() > capacity_) {
      std::size_t over = tail - head + samples.size() - capacity_;
      if (head_.compare_exchange_weak(head, head + over, std::memory_order_seq_cst, std::memory_order_acquire)) {
        discarded = over;
        passes.wait_out_current();
        break;
      }
    }
    float* storage = samples_.get();
    std::size_t slot = tail % capacity_;
    for (auto sample : samples) {
      float value = float(sample) / 32768.0f;
      storage[slot] = value;
      storage[slot + capacity_] = value;
      if (++slot == capacity_) slot = 0;
    }
    tail_.store(tail + samples.size(), std::memory_order_release);
    return skipped + discarded;
  }

  // Reader, inside a pass.
  Window window() const {
    std::size_t head = head_.load(std::memory_order_acquire);
    std::size_t tail = tail_.load(std::memory_order_acquire);
    return Window(samples_.get() + head % capacity_, head, tail - head);
  }
  // Removes the window's first `count` samples, unless the producer has discarded them already.
  void consume(const Window& window, std::size_t count) {
    std::size_t target = window.head_ + (count < window.size_ ? count : window.size_);
    std::size_t head = window.head_;
    while (head < target &&
           !head_.compare_exchange_weak(head, target, std::memory_order_release, std::memory_order_relaxed)) {
    }
  }

 private:
  std::unique_ptr<float[]> samples_;
  std::size_t capacity_;
  std::atomic<std::size_t> head_{0};  // moved by the reader, and by the producer's discards
  std::atomic<std::size_t> tail_{0};  // moved by the producer only
};

}  // namespace nubrel::audio_engine
