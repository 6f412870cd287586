#include "audio-engine/detail/capture_queue.h"

#include <cerrno>
#include <ctime>

namespace nubrel::audio_engine {

CaptureQueue::CaptureQueue() { sem_init(&available_, 0, 0); }

CaptureQueue::~CaptureQueue() { sem_destroy(&available_); }

bool CaptureQueue::try_push(const CaptureFrame& frame) {
  if (closed_.load(std::memory_order_acquire)) return false;
  const std::size_t tail = tail_.load(std::memory_order_relaxed);
  if (tail - head_.load(std::memory_order_acquire) >= kCapacity) return false;
  slots_[tail % kCapacity] = frame;
  tail_.store(tail + 1, std::memory_order_release);
  sem_post(&available_);
  return true;
}

CaptureQueue::Wait CaptureQueue::pop_for(std::chrono::milliseconds limit, CaptureFrame& out) {
  timespec deadline{};
  clock_gettime(CLOCK_MONOTONIC, &deadline);
  const auto nanos = deadline.tv_nsec + std::chrono::nanoseconds(limit).count();
  deadline.tv_sec += nanos / 1'000'000'000;
  deadline.tv_nsec = nanos % 1'000'000'000;
  while (sem_clockwait(&available_, CLOCK_MONOTONIC, &deadline) != 0) {
    if (errno == ETIMEDOUT) return Wait::timeout;
  }
  return take(out);
}

CaptureQueue::Wait CaptureQueue::pop(CaptureFrame& out) {
  while (sem_wait(&available_) != 0) {
  }
  return take(out);
}

// After the semaphore granted one frame or the close.
CaptureQueue::Wait CaptureQueue::take(CaptureFrame& out) {
  const std::size_t head = head_.load(std::memory_order_relaxed);
  if (head == tail_.load(std::memory_order_acquire)) {
    if (!closed_.load(std::memory_order_acquire)) return Wait::timeout;
    // A close posts once; keep its wake-up for any later caller.
    sem_post(&available_);
    return Wait::closed;
  }
  out = slots_[head % kCapacity];
  head_.store(head + 1, std::memory_order_release);
  return Wait::frame;
}

void CaptureQueue::wake() { sem_post(&available_); }

void CaptureQueue::close() {
  if (!closed_.exchange(true, std::memory_order_acq_rel)) sem_post(&available_);
}

}  // namespace nubrel::audio_engine
