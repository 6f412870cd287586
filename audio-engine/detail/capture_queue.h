// The bounded queue of capture frames from the input callback (one producer) to the capture task
// (one consumer). Storage is preallocated: offering a frame never allocates, locks or waits.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <optional>

#include "audio-engine/detail/capture_frame.h"
#include "platform/threads/realtime_semaphore.h"

namespace nubrel::audio_engine {

class CaptureQueue {
 public:
  static constexpr std::size_t kCapacity = 128;

  enum class Wait { frame, timeout, closed };

  CaptureQueue() = default;
  CaptureQueue(const CaptureQueue&) = delete;
  CaptureQueue& operator=(const CaptureQueue&) = delete;

  // Producer side, real-time safe. False when the queue is full or closed: the caller drops it.
  bool try_push(const CaptureFrame& frame);

  // Consumer side. Frames queued before close() are still delivered.
  Wait pop_for(std::chrono::milliseconds limit, CaptureFrame& out);
  // Without a limit: a frame, the close or a wake.
  Wait pop(CaptureFrame& out);

  void close();
  // Ends the consumer's wait as a time-out would, and leaves the queue open.
  void wake();

 private:
  Wait take(CaptureFrame& out);

  std::array<CaptureFrame, kCapacity> slots_{};
  std::atomic<std::size_t> head_{0};  // next slot to read, written by the consumer only
  std::atomic<std::size_t> tail_{0};  // next slot to write, written by the producer only
  std::atomic<bool> closed_{false};
  platform::threads::RealtimeSemaphore available_;
};

}  // namespace nubrel::audio_engine
