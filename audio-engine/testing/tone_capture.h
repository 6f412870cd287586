// The capture path running against rooms with a tone standing in for the input callback.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "audio-engine/detail/engine_capture.h"
#include "platform/livekit/testing/tone.h"

namespace nubrel::audio_engine::testing {

// A 440 Hz tone into the capture queue every 10 ms.
class TonePlayer {
 public:
  explicit TonePlayer(CaptureQueue& queue)
      : thread_([this, &queue] {
          using namespace std::chrono_literals;
          platform::livekit::testing::ToneGenerator tone(440, 6000);
          auto next = std::chrono::steady_clock::now();
          while (!stopping_) {
            const std::vector<std::int16_t> samples = tone.next(kCaptureFrameSamples);
            CaptureFrame frame;
            std::copy(samples.begin(), samples.end(), frame.begin());
            queue.try_push(frame);
            next += 10ms;
            std::this_thread::sleep_until(next);
          }
        }) {}
  ~TonePlayer() {
    stopping_ = true;
    thread_.join();
  }

 private:
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

// Ends the capture threads however the test leaves: the pump at the closed queue, the gate once
// the engine is gone.
class RunningCapture {
 public:
  RunningCapture(std::shared_ptr<AudioEngine>& engine, CaptureThreads threads,
                 std::shared_ptr<CaptureQueue> queue)
      : engine_(engine), threads_(std::move(threads)), queue_(std::move(queue)) {}
  ~RunningCapture() {
    queue_->close();
    threads_.pump.join();
    engine_.reset();
    threads_.gate.join();
  }

 private:
  std::shared_ptr<AudioEngine>& engine_;
  CaptureThreads threads_;
  std::shared_ptr<CaptureQueue> queue_;
};

}  // namespace nubrel::audio_engine::testing
