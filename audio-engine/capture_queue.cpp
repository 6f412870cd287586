#include "audio-engine/detail/capture_queue.h"

namespace nubrel::audio_engine {

bool CaptureQueue::try_push(const CaptureFrame& frame) {
  if (closed_.load(std::memory_order_acquire)) return false;
  const std::size_t tail = tail_.load(std::memory_order_relaxed);
  if (tail - head_.load(std::memory_order_acquire) >= kCapacity) return false;
  slots_[tail % kCapacity] = frame;
  tail_.store(tail + 1, std::memory_order_release);
  available_.release();
  return true;
}

CaptureQueue::Wait CaptureQueue::pop_for(std::chrono::milliseconds limit, CaptureFrame& out) {
  if (!available_.try_acquire_for(limit)) return Wait::timeout;
  return take(out);
}

CaptureQueue::Wait CaptureQueue::pop(CaptureFrame& out) {
  available_.acquire();
  return take(out);
}

// After the semaphore granted one frame, a wake or the close.
CaptureQueue::Wait CaptureQueue::take(CaptureFrame& out) {
  const std::size_t head = head_.load(std::memory_order_relaxed);
  if (head == tail_.load(std::memory_order_acquire)) {
    if (!closed_.load(std::memory_order_acquire)) return Wait::timeout;
    // A close posts once; keep its wake-up for any later caller.
    available_.release();
    return Wait::closed;
  }
  out = slots_[head % kCapacity];
  head_.store(head + 1, std::memory_order_release);
  return Wait::frame;
}

void CaptureQueue::wake() { available_.release(); }

void CaptureQueue::close() {
  if (!closed_.exchange(true, std::memory_order_acq_rel)) available_.release();
}

}  // namespace nubrel::audio_engine
