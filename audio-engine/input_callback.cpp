#include "audio-engine/detail/input_callback.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace nubrel::audio_engine {

std::uint32_t peak_to_millis(float peak) {
  const double scaled = static_cast<double>(peak) * 1000.0;
  if (!(scaled > 0.0)) return 0;
  if (scaled >= static_cast<double>(std::numeric_limits<std::uint32_t>::max())) {
    return std::numeric_limits<std::uint32_t>::max();
  }
  return static_cast<std::uint32_t>(scaled);
}

InputCallbackState::InputCallbackState(int device_rate, unsigned channels,
                                       std::shared_ptr<CaptureQueue> queue,
                                       std::atomic<std::uint64_t>& dropped,
                                       std::atomic<std::uint32_t>& peak)
    : step_(static_cast<double>(device_rate) / kCaptureSampleRate),
      channels_(channels),
      queue_(std::move(queue)),
      dropped_(dropped),
      peak_(peak) {
  history_.resize(static_cast<std::size_t>(std::ceil(step_)) + 4);
}

void InputCallbackState::add_mono_sample(float mono) {
  history_[(history_start_ + history_size_) % history_.size()] = mono;
  ++history_size_;
  while (true) {
    const auto i = static_cast<std::size_t>(std::floor(position_));
    if (i + 1 >= history_length()) break;
    const double a = history_at(i);
    const double b = history_at(i + 1);
    const double fraction = position_ - static_cast<double>(i);
    position_ += step_;
    const auto k = std::min(history_length() - 1, static_cast<std::size_t>(std::floor(position_)));
    drop_history_front(k);
    position_ -= static_cast<double>(k);
    emit_sample(a + (b - a) * fraction);
  }
}

void InputCallbackState::drop_history_front(std::size_t count) {
  history_start_ = (history_start_ + count) % history_.size();
  history_size_ -= count;
}

void InputCallbackState::emit_sample(double value) {
  const double scaled = std::clamp(value, -1.0, 1.0) * 32767.0;
  frame_[frame_fill_++] = pcm16_sample(scaled);
  if (frame_fill_ < kCaptureFrameSamples) return;
  frame_fill_ = 0;
  if (!queue_->try_push(frame_)) dropped_.fetch_add(1, std::memory_order_relaxed);
}

void InputCallbackState::finish_buffer(float peak) {
  peak_.store(peak_to_millis(peak), std::memory_order_relaxed);
}

void input_data_callback(InputCallbackState& state, platform::sound::InputSamples samples) {
  switch (samples.format) {
    case platform::sound::SampleFormat::i16: return input_data_callback(state, samples.as<std::int16_t>());
    case platform::sound::SampleFormat::i32: return input_data_callback(state, samples.as<std::int32_t>());
    case platform::sound::SampleFormat::u16: return input_data_callback(state, samples.as<std::uint16_t>());
    case platform::sound::SampleFormat::u32: return input_data_callback(state, samples.as<std::uint32_t>());
    case platform::sound::SampleFormat::f32: return input_data_callback(state, samples.as<float>());
    case platform::sound::SampleFormat::f64: return input_data_callback(state, samples.as<double>());
    default: return;
  }
}

}  // namespace nubrel::audio_engine
