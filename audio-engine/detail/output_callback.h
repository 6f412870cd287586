// The output stream's data callback: pulls 10 ms blocks from the mixer and resamples them to the
// device's rate, channel count and sample format.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "audio-engine/detail/mixer.h"
#include "platform/sound/sound_system.h"

namespace nubrel::audio_engine {

// The engine's mixer. Producers and controls hold `lock` for each mixer call; the output callback
// never takes it, and `rendering` lets one output stream at a time render.
struct GuardedMixer {
  std::mutex lock;
  Mixer mixer;
  std::atomic_flag rendering;
  // Blocks rendered since a source last played, saturating; the device thread closes an output
  // that has played nothing for a while.
  std::atomic<std::uint32_t> silent_blocks{0};
};

// One device sample for a mixed value, per format.
std::int16_t to_i16(float x);
std::uint16_t to_u16(float x);
std::int32_t to_i32(float x);
std::uint32_t to_u32(float x);

class OutputRenderer {
 public:
  OutputRenderer(std::shared_ptr<GuardedMixer> mixer, std::uint16_t channels, std::uint32_t rate);
  // Real-time safe. Silence for the whole buffer while another stream renders.
  void render(platform::sound::OutputSamples samples);

 private:
  template <class T>
  void render_as(std::span<T> out);
  bool ensure_frames(std::size_t count);
  void count_silence(bool played);
  bool skip_silent_buffer(std::size_t frames);
  void consume(std::size_t frames);

  // Stereo frames at 48 kHz, rendered but not yet played. Bounded: at most one device buffer's
  // worth and one block; a buffer needing more is played frame by frame.
  static constexpr std::size_t kHistoryFrames = 2048;
  std::shared_ptr<GuardedMixer> mixer_;
  std::uint16_t channels_;
  double step_;
  double position_ = 0;
  std::array<float, 2 * kHistoryFrames> history_{};
  std::size_t head_ = 0;
  std::size_t size_ = 0;
  // Frames from the head up to the end of the last block in which a source played; the history
  // past them is silence.
  std::size_t audible_frames_ = 0;
  std::array<float, kBlockFloats> block_{};
};

platform::sound::OutputCallback make_output_callback(std::shared_ptr<GuardedMixer> mixer, std::uint16_t channels,
                                           std::uint32_t rate);

}  // namespace nubrel::audio_engine
