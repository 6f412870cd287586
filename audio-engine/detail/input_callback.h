// The input stream's data callback: device channels to mono, linear resampling to 48 kHz,
// 480-sample frames offered to the capture queue, and the buffer's peak. It keeps the engine's
// real-time contract (audio_engine.h): everything it needs is allocated with its state.
#pragma once

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "audio-engine/detail/capture_frame.h"
#include "audio-engine/detail/capture_queue.h"
#include "platform/sound/sound_system.h"

namespace nubrel::audio_engine {

// Device sample to float, one overload per accepted sample format.
inline float sample_to_float(float s) { return s; }
inline float sample_to_float(double s) { return static_cast<float>(s); }
inline float sample_to_float(std::int16_t s) { return static_cast<float>(s) / 32768.0f; }
inline float sample_to_float(std::int32_t s) {
  return static_cast<float>(static_cast<double>(s) / 2147483648.0);
}
inline float sample_to_float(std::uint16_t s) {
  return static_cast<float>(static_cast<int>(s) - 32768) / 32768.0f;
}
inline float sample_to_float(std::uint32_t s) {
  return sample_to_float(static_cast<std::int32_t>(s - 2147483648u));
}

// Peak x 1000 as stored for diagnostics: saturates, and negative or NaN gives 0.
std::uint32_t peak_to_millis(float peak);

// One per input stream; everything the callback needs is allocated here, up front.
class InputCallbackState {
 public:
  InputCallbackState(int device_rate, unsigned channels, std::shared_ptr<CaptureQueue> queue,
                     std::atomic<std::uint64_t>& dropped, std::atomic<std::uint32_t>& peak);

  void add_mono_sample(float mono);
  void finish_buffer(float peak);
  unsigned channels() const { return channels_; }

 private:
  void emit_sample(double value);
  std::size_t history_length() const { return history_size_; }
  float history_at(std::size_t i) const { return history_[(history_start_ + i) % history_.size()]; }
  void drop_history_front(std::size_t count);

  std::vector<float> history_;  // ring; a stretch never exceeds step + 2 samples
  std::size_t history_start_ = 0;
  std::size_t history_size_ = 0;
  double position_ = 0.0;
  double step_;
  CaptureFrame frame_{};
  std::size_t frame_fill_ = 0;
  unsigned channels_;
  std::shared_ptr<CaptureQueue> queue_;
  std::atomic<std::uint64_t>& dropped_;
  std::atomic<std::uint32_t>& peak_;
};

template <class Sample>
void input_data_callback(InputCallbackState& state, std::span<const Sample> buffer) {
  const unsigned channels = state.channels();
  const std::size_t frames = channels == 0 ? 0 : buffer.size() / channels;
  float peak = 0.0f;
  for (std::size_t f = 0; f < frames; ++f) {
    float sum = 0.0f;
    for (unsigned c = 0; c < channels; ++c) sum += sample_to_float(buffer[f * channels + c]);
    float mono = sum / static_cast<float>(channels);
    if (!std::isfinite(mono)) mono = 0.0f;  // a broken device gives silence, not noise
    state.add_mono_sample(mono);
    peak = std::max(peak, std::abs(mono));
  }
  state.finish_buffer(peak);
}

// The stream's data callback: dispatches on the stream's sample format.
void input_data_callback(InputCallbackState& state, platform::sound::InputSamples samples);

}  // namespace nubrel::audio_engine
