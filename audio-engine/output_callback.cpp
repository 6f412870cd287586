#include "audio-engine/detail/output_callback.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace nubrel::audio_engine {

std::int16_t to_i16(float x) {
  if (std::isnan(x)) return 0;
  return std::int16_t(std::trunc(std::clamp(x * 32768.0f, -32768.0f, 32767.0f)));
}

std::uint16_t to_u16(float x) { return std::uint16_t(std::uint16_t(to_i16(x)) ^ 0x8000u); }

std::int32_t to_i32(float x) {
  if (std::isnan(x)) return 0;
  double scaled = double(x) * 2147483648.0;
  if (scaled >= 2147483647.0) return 2147483647;
  if (scaled <= -2147483648.0) return -2147483647 - 1;
  return std::int32_t(scaled);
}

std::uint32_t to_u32(float x) { return std::uint32_t(to_i32(x)) ^ 0x80000000u; }

namespace {

template <class T> T silence();
template <> std::int16_t silence() { return 0; }
template <> std::uint16_t silence() { return 32768; }
template <> std::int32_t silence() { return 0; }
template <> std::uint32_t silence() { return 2147483648u; }
template <> float silence() { return 0.0f; }
template <> double silence() { return 0.0; }

template <class T> T convert(float x);
template <> std::int16_t convert(float x) { return to_i16(x); }
template <> std::uint16_t convert(float x) { return to_u16(x); }
template <> std::int32_t convert(float x) { return to_i32(x); }
template <> std::uint32_t convert(float x) { return to_u32(x); }
template <> float convert(float x) { return x; }
template <> double convert(float x) { return double(x); }

// A stream's turn to render; a stream overlapping it meanwhile plays silence.
class RenderingTurn {
 public:
  explicit RenderingTurn(std::atomic_flag& rendering)
      : rendering_(rendering), held_(!rendering.test_and_set(std::memory_order_acquire)) {}
  ~RenderingTurn() {
    if (held_) rendering_.clear(std::memory_order_release);
  }
  RenderingTurn(const RenderingTurn&) = delete;
  RenderingTurn& operator=(const RenderingTurn&) = delete;
  bool held() const { return held_; }

 private:
  std::atomic_flag& rendering_;
  bool held_;
};

}  // namespace

OutputRenderer::OutputRenderer(std::shared_ptr<GuardedMixer> mixer, std::uint16_t channels, std::uint32_t rate)
    : mixer_(std::move(mixer)), channels_(channels), step_(48000.0 / double(rate)) {}

void OutputRenderer::render(platform::sound::OutputSamples samples) {
  switch (samples.format) {
    case platform::sound::SampleFormat::i16: return render_as(samples.as<std::int16_t>());
    case platform::sound::SampleFormat::u16: return render_as(samples.as<std::uint16_t>());
    case platform::sound::SampleFormat::i32: return render_as(samples.as<std::int32_t>());
    case platform::sound::SampleFormat::u32: return render_as(samples.as<std::uint32_t>());
    case platform::sound::SampleFormat::f32: return render_as(samples.as<float>());
    case platform::sound::SampleFormat::f64: return render_as(samples.as<double>());
    default: return;
  }
}

bool OutputRenderer::ensure_frames(std::size_t count) {
  while (size_ < count) {
    if (size_ + kBlockFrames > kHistoryFrames) return false;
    const bool played = mixer_->mixer.render_mixer(block_);
    if (played) audible_frames_ = size_ + kBlockFrames;
    count_silence(played);
    for (std::size_t frame = 0; frame < kBlockFrames; ++frame) {
      std::size_t slot = (head_ + size_ + frame) % kHistoryFrames;
      history_[2 * slot] = block_[2 * frame];
      history_[2 * slot + 1] = block_[2 * frame + 1];
    }
    size_ += kBlockFrames;
  }
  return true;
}

void OutputRenderer::count_silence(bool played) {
  std::atomic<std::uint32_t>& silent = mixer_->silent_blocks;
  const std::uint32_t blocks = silent.load(std::memory_order_relaxed);
  silent.store(played ? 0 : blocks + (blocks < std::numeric_limits<std::uint32_t>::max()),
               std::memory_order_relaxed);
}

void OutputRenderer::consume(std::size_t frames) {
  head_ = (head_ + frames) % kHistoryFrames;
  size_ -= frames;
  audible_frames_ = audible_frames_ > frames ? audible_frames_ - frames : 0;
}

// While nothing plays, the frames a buffer reads are all silence: the buffer stays silent and the
// read position moves on without interpolating and converting zeros.
bool OutputRenderer::skip_silent_buffer(std::size_t frames) {
  const double end = position_ + double(frames) * step_;
  if (!ensure_frames(std::size_t(std::floor(end)) + 2) || audible_frames_ > 0) return false;
  auto consumed = std::min(size_ - 1, std::size_t(std::floor(end)));
  consume(consumed);
  position_ = end - double(consumed);
  return true;
}

template <class T>
void OutputRenderer::render_as(std::span<T> out) {
  std::fill(out.begin(), out.end(), silence<T>());
  if (channels_ == 0) return;
  RenderingTurn turn(mixer_->rendering);
  if (!turn.held()) return;

  std::size_t frames = out.size() / channels_;
  if (skip_silent_buffer(frames)) return;
  for (std::size_t frame = 0; frame < frames; ++frame) {
    auto i = std::size_t(std::floor(position_));
    if (!ensure_frames(i + 2)) return;
    double fraction = position_ - double(i);
    std::size_t a = (head_ + i) % kHistoryFrames, b = (head_ + i + 1) % kHistoryFrames;
    float left = float(history_[2 * a] + (history_[2 * b] - history_[2 * a]) * fraction);
    float right = float(history_[2 * a + 1] + (history_[2 * b + 1] - history_[2 * a + 1]) * fraction);

    position_ += step_;
    auto consumed = std::min(size_ - 1, std::size_t(std::floor(position_)));
    consume(consumed);
    position_ -= double(consumed);

    T* device_frame = out.data() + frame * channels_;
    device_frame[0] = convert<T>(left);
    if (channels_ >= 2) device_frame[1] = convert<T>(right);
  }
}

platform::sound::OutputCallback make_output_callback(std::shared_ptr<GuardedMixer> mixer, std::uint16_t channels,
                                           std::uint32_t rate) {
  auto renderer = std::make_shared<OutputRenderer>(std::move(mixer), channels, rate);
  return [renderer](platform::sound::OutputSamples samples) { renderer->render(samples); };
}

}  // namespace nubrel::audio_engine
