#include "platform/sound/testing/sample_levels.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <thread>

namespace nubrel::platform::sound::testing {

double sample_as_unit(InputSamples samples, std::size_t index) {
  switch (samples.format) {
    case SampleFormat::i16: return samples.as<std::int16_t>()[index] / 32768.0;
    case SampleFormat::u16: return (samples.as<std::uint16_t>()[index] - 32768.0) / 32768.0;
    case SampleFormat::i32: return samples.as<std::int32_t>()[index] / 2147483648.0;
    case SampleFormat::u32: return (samples.as<std::uint32_t>()[index] - 2147483648.0) / 2147483648.0;
    case SampleFormat::f32: return samples.as<float>()[index];
    case SampleFormat::f64: return samples.as<double>()[index];
    default: return 0.0;
  }
}

void write_unit(OutputSamples samples, std::size_t index, double value) {
  switch (samples.format) {
    case SampleFormat::i16: samples.as<std::int16_t>()[index] = std::int16_t(std::lround(value * 32767)); break;
    case SampleFormat::u16: samples.as<std::uint16_t>()[index] = std::uint16_t(std::lround(value * 32767 + 32768)); break;
    case SampleFormat::i32: samples.as<std::int32_t>()[index] = std::int32_t(std::llround(value * 2147483647.0)); break;
    case SampleFormat::u32: samples.as<std::uint32_t>()[index] = std::uint32_t(std::llround(value * 2147483647.0 + 2147483648.0)); break;
    case SampleFormat::f32: samples.as<float>()[index] = float(value); break;
    case SampleFormat::f64: samples.as<double>()[index] = value; break;
    default: break;
  }
}

double rms_dbfs(const std::vector<double>& samples) {
  double sum = 0;
  for (double s : samples) sum += s * s;
  if (samples.empty() || sum == 0) return -100.0;
  return 10 * std::log10(sum / double(samples.size()));
}

double loudest_window_rms_dbfs(const std::vector<double>& samples, std::size_t window) {
  double loudest = -100.0;
  for (std::size_t start = 0; start + window <= samples.size(); start += window) {
    const std::vector<double> run(samples.begin() + start, samples.begin() + start + window);
    loudest = std::max(loudest, rms_dbfs(run));
  }
  return loudest;
}

Recorder::Recorder(std::size_t capacity, std::uint16_t channels) : samples_(capacity), channels_(channels) {}

void Recorder::on_input(InputSamples samples) {
  ++callbacks_;
  std::size_t filled = filled_.load();
  for (std::size_t i = 0; i + channels_ <= samples.count && filled < samples_.size(); i += channels_) {
    samples_[filled++] = sample_as_unit(samples, i);
  }
  filled_.store(filled);
}

bool Recorder::wait_full(std::chrono::milliseconds limit) const {
  return wait_until(limit, [&] { return filled_.load() == samples_.size(); });
}

std::vector<double> Recorder::tail(std::size_t count) const {
  std::size_t filled = filled_.load();
  count = std::min(count, filled);
  return {samples_.begin() + std::ptrdiff_t(filled - count), samples_.begin() + std::ptrdiff_t(filled)};
}

void ToneWriter::on_output(OutputSamples samples) {
  ++callbacks_;
  for (std::size_t i = 0; i + channels_ <= samples.count; i += channels_, ++frame_) {
    double value = kTonePeak * std::sin(2 * std::numbers::pi * kToneHz * double(frame_) / rate_);
    for (std::size_t c = 0; c < channels_; ++c) write_unit(samples, i + c, value);
  }
}

bool wait_until(std::chrono::milliseconds limit, const std::function<bool()>& done) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace nubrel::platform::sound::testing
