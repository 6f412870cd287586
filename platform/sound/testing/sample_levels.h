// Reading and writing samples of any format as floating point, their levels, and the test tone,
// for tests and benchmarks of the sound layer on every system.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/sound/sound_system.h"

namespace nubrel::platform::sound::testing {

// The test tone, the one the test daemon's pipe source plays: 1 kHz, -20 dBFS peak, so
// -23.01 dBFS RMS.
inline constexpr double kToneHz = 1000.0;
inline constexpr double kTonePeak = 0.1;
inline constexpr double kToneRmsDbfs = -23.0103;

double sample_as_unit(InputSamples samples, std::size_t index);
void write_unit(OutputSamples samples, std::size_t index, double value);
double rms_dbfs(const std::vector<double>& samples);
// The level of the loudest run of `window` samples: a loaded machine may starve a stream for a
// moment, and the null sink fills such gaps with silence.
double loudest_window_rms_dbfs(const std::vector<double>& samples, std::size_t window);

// Keeps the first channel of the first `capacity` samples an input callback sees, without
// allocating on the callback thread.
class Recorder {
 public:
  Recorder(std::size_t capacity, std::uint16_t channels);
  void on_input(InputSamples samples);
  bool wait_full(std::chrono::milliseconds limit) const;
  std::size_t callbacks() const { return callbacks_; }
  // The last `count` samples kept.
  std::vector<double> tail(std::size_t count) const;

 private:
  std::vector<double> samples_;
  std::uint16_t channels_;
  std::atomic<std::size_t> filled_{0};
  std::atomic<std::size_t> callbacks_{0};
};

// Writes the test tone on every channel of an output callback's buffers, in any format.
class ToneWriter {
 public:
  ToneWriter(std::uint16_t channels, std::uint32_t rate) : channels_(channels), rate_(rate) {}
  void on_output(OutputSamples samples);
  std::size_t callbacks() const { return callbacks_; }

 private:
  std::uint16_t channels_;
  std::uint32_t rate_;
  std::uint64_t frame_ = 0;
  std::atomic<std::size_t> callbacks_{0};
};

bool wait_until(std::chrono::milliseconds limit, const std::function<bool()>& done);

}  // namespace nubrel::platform::sound::testing
