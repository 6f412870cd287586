// Helpers for tests and benchmarks against the PulseAudio daemon of scripts/services.d: its
// devices, pactl, and reading and writing samples of any format as floating point.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "base/result.h"
#include "platform/sound/sound_system.h"

namespace nubrel::platform::sound::testing {

inline constexpr const char* kTestSink = "TestSink";
inline constexpr const char* kTestSinkMonitor = "Monitor of TestSink";
inline constexpr const char* kTestMic = "TestMic";
// The tone the daemon's pipe source plays: 1 kHz, -20 dBFS peak, so -23.01 dBFS RMS.
inline constexpr double kToneHz = 1000.0;
inline constexpr double kTonePeak = 0.1;
inline constexpr double kToneRmsDbfs = -23.0103;

bool pulse_available();
// Runs `pactl` with fixed arguments; its standard output, or "pactl_failed".
Result<std::string> pactl(const std::string& arguments);

// A null sink of a test's own, so the shared test devices stay in place; unplugged at the end.
class PluggedSink {
 public:
  PluggedSink(std::string sink_name, std::string description)
      : sink_name_(std::move(sink_name)), description_(std::move(description)) {}
  ~PluggedSink() { (void)unplug(); }
  const std::string& description() const { return description_; }
  Status plug();
  Status unplug();

 private:
  std::string sink_name_;
  std::string description_;
  int module_ = -1;
};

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

// The first channel of what a sink plays, taken from its monitor by the server's own recorder
// (parec), so a test's sound system lists no monitor. 16-bit stereo at 48 kHz, as the test sinks.
class MonitorRecording {
 public:
  MonitorRecording(const std::string& sink_name, std::size_t frames);
  ~MonitorRecording();
  // The recorder delivers.
  bool wait_started(std::chrono::milliseconds limit) const;
  bool wait_full(std::chrono::milliseconds limit) const;
  // What was recorded so far, once full.
  std::vector<std::int16_t> first_channel() const;

 private:
  std::vector<std::int16_t> samples_;
  std::atomic<std::size_t> filled_{0};
  std::jthread reader_;
};

// The streams this process plays on the server, by `pactl list sink-inputs`.
int streams_of_this_process();

bool wait_until(std::chrono::milliseconds limit, const std::function<bool()>& done);

}  // namespace nubrel::platform::sound::testing
