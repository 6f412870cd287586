// The capture task: for every frame from the input callback it measures the level, denoises,
// applies the gain stage, detects voice, decides and publishes the transmit state, and sends the
// frame (after the pre-roll when voice activation starts a transmission) into the target
// network's room.
#pragma once

#include <chrono>
#include <memory>
#include <stop_token>

#include "audio-engine/detail/capture_engine.h"
#include "audio-engine/detail/capture_queue.h"
#include "audio-engine/detail/noise_suppressor.h"
#include "audio-engine/detail/pre_roll.h"
#include "audio-engine/detail/voice_activation.h"

namespace nubrel::audio_engine {

inline constexpr std::chrono::milliseconds kCaptureReceiveTimeout{100};

class CapturePump {
 public:
  // A null denoiser leaves frames as they are and gives voice probability 0.
  explicit CapturePump(std::unique_ptr<NoiseSuppressor> denoiser);

  void on_frame(CaptureEngine& engine, CaptureFrame& frame);
  // No frame within the receive time-out; `engine` is null once the engine is gone.
  void on_timeout(CaptureEngine* engine);

  bool voice_active() const { return detector_.active(); }
  std::size_t pre_roll_frames() const { return pre_roll_.size(); }

 private:
  static bool suppression_needed(CaptureEngine& engine, const settings::Dsp& settings,
                                 bool voice_activation);
  float suppress(const settings::Dsp& settings, CaptureFrame& frame);
  TransmitTarget decide(CaptureEngine& engine, const TransmitTarget& ptt,
                        const TransmitTarget& voice_activation);
  void send(CaptureEngine& engine, const TransmitTarget& target, bool va_start,
            const TransmitTarget& voice_activation, const CaptureFrame& frame);
  void reset_detection();

  std::unique_ptr<NoiseSuppressor> denoiser_;
  float agc_gain_ = 1.0f;
  VoiceDetector detector_;
  TransmitTarget last_va_network_;
  PreRoll pre_roll_;
};

// The capture task's body, run on a thread of its own until the queue closes, a stop is asked for
// (which wakes its wait) or a frame arrives after the engine is gone. It holds the engine only
// weakly. Its frame wait is a blocking semaphore wait, the one kind of wake-up the input callback
// can give without locking or allocating; after one receive time-out without a frame (the
// microphone stopped or was closed) it waits without a limit, so a closed microphone wakes it
// never.
void run_capture_pump(const std::weak_ptr<CaptureEngine>& engine, CaptureQueue& queue,
                      std::unique_ptr<NoiseSuppressor> denoiser, const std::stop_token& stop = {});

// Mutes every microphone track except the transmitted network's.
void apply_microphone_gate(CaptureEngine& engine, const TransmitTarget& transmitting);

}  // namespace nubrel::audio_engine
